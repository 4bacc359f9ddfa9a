/*
 * Feeds the kitchen display: the controller follows the order queue from a provider and hands it
 * to the ticket model, which edits its rows instead of resetting. Ids of newly added tickets come
 * back from setQueue, and for each one the controller loads the order lines in a task that ends in
 * setLines. Marking an order ready only writes to the sales repository; its ticket disappears
 * through the queue's own update.
 */
#include "screens/kitchen/kds_screen_controller.h"

#include "common/error_text.h"
#include "data/power_sync_db.h"
#include "data/sales_repository.h"
#include "providers/sales_repository_provider.h"
#include "providers/table_orders_provider.h"
#include "screens/kitchen/table_order_rules.h"

#include <cmath>
#include <exception>

namespace velkaro::kitchen {

namespace {

// A failed load yields no rows rather than an error, so setLines() still runs and takes the ticket
// out of its loading state.
QCoro::Task<Rows> loadOrderItems(PowerSyncDb* db, QString saleId) {
    try {
        Rows rows = co_await orderLines(db, saleId);
        co_return rows;
    } catch (const std::exception& e) {
        qCWarning(lcTableOrders).noquote() << QStringLiteral("Error loading order items for KDS: ") + errorText(e);
        co_return Rows();
    }
}

// The exception ends here, so the completion callback in markReady() runs after a failure as well
// and the button works again for that order.
QCoro::Task<> markReadyTask(std::shared_ptr<SalesRepository> sales, QString saleId) {
    try {
        // An order paid, cancelled or re-sent meanwhile is left as it is.
        co_await sales->markReady(saleId);
    } catch (const std::exception& e) {
        qCWarning(lcTableOrders).noquote() << QStringLiteral("Error completing KDS order: ") + errorText(e);
    }
}

}  // namespace

KdsTicketModel::KdsTicketModel(std::function<QDateTime()> clock, QObject* parent)
    : QAbstractListModel(parent), m_clock(std::move(clock)) {}

int KdsTicketModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_tickets.size());
}

QHash<int, QByteArray> KdsTicketModel::roleNames() const {
    return {{OrderIdRole, "orderId"}, {TableTextRole, "tableText"}, {AgeTextRole, "ageText"},
            {LateRole, "late"},       {NotesRole, "notes"},         {LinesRole, "lines"},
            {LoadingRole, "loading"}};
}

QVariant KdsTicketModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_tickets.size()) return {};
    const Ticket& t = m_tickets.at(index.row());
    switch (role) {
        case OrderIdRole: return t.id;
        case TableTextRole: return t.table;
        case AgeTextRole: return t.ageText;
        // Computed from the clock at each read, unlike the stored ageText, so a dataChanged for
        // this role is enough to bring lateness up to date.
        case LateRole: return isLate(wholeMinutes(t.createdAt, m_clock()));
        case NotesRole: return t.notes;
        case LinesRole: return t.lines;
        case LoadingRole: return t.loading;
        default: return {};
    }
}

int KdsTicketModel::rowOf(const QString& id) const {
    for (int i = 0; i < m_tickets.size(); ++i)
        if (m_tickets.at(i).id == id) return i;
    return -1;
}

// Works in two passes: remove the tickets that left, then walk the queue and put the right ticket
// at each place. With tickets A, B, C and queue C, B, D: A is removed, leaving B, C; at 0, C is
// found at 1 and moved up; at 1, B already fits; at 2, D is unknown and inserted. The result is D
// alone.
QStringList KdsTicketModel::setQueue(const Rows& queue) {
    QStringList ids;
    for (const Row& row : queue) ids << row.value(QStringLiteral("id")).toString();
    // Runs backwards so that a removal doesn't shift the rows still to be checked.
    for (int i = int(m_tickets.size()) - 1; i >= 0; --i) {
        if (ids.contains(m_tickets.at(i).id)) continue;
        beginRemoveRows({}, i, i);
        m_tickets.removeAt(i);
        endRemoveRows();
    }
    QStringList added;
    const QDateTime now = m_clock();
    for (int i = 0; i < queue.size(); ++i) {
        const Row& row = queue.at(i);
        const int at = rowOf(ids.at(i));
        if (at == i) continue;
        // With distinct ids the rows before i already match the queue, so a ticket that exists is
        // found at i or further down and only ever moves up.
        if (at > i) {
            beginMoveRows({}, at, at, {}, i);
            m_tickets.move(at, i);
            endMoveRows();
            continue;
        }
        Ticket t;
        t.id = ids.at(i);
        const QString table = row.value(QStringLiteral("client_name")).toString();
        t.table = table.isEmpty() ? QStringLiteral("Стол №?") : table;
        t.notes = row.value(QStringLiteral("notes")).toString();
        t.createdAt = orderTime(row.value(QStringLiteral("created_at")));
        // Worked out once, when the ticket first shows the order.
        t.ageText = ageText(wholeMinutes(t.createdAt, now));
        // The begin and end calls must enclose the list change with matching rows, or attached
        // views lose track of the model. The ticket goes in with loading still true, until
        // setLines() arrives.
        beginInsertRows({}, i, i);
        m_tickets.insert(i, t);
        endInsertRows();
        added << t.id;
    }
    return added;
}

void KdsTicketModel::setLines(const QString& orderId, const Rows& lines) {
    // The row is looked up by id because the queue may have moved while the lines were being read.
    const int row = rowOf(orderId);
    if (row < 0) return;  // the order left the queue meanwhile
    QVariantList shown;
    // Quantities are shown as whole numbers, halves rounded away from zero: 2.5 becomes "3x", 1.4
    // becomes "1x".
    for (const Row& line : lines)
        shown << QVariantMap{
            {"quantityText", QString::number(std::llround(line.value(QStringLiteral("quantity")).toDouble())) + u'x'},
            {"name", line.value(QStringLiteral("product_name")).toString()}};
    m_tickets[row].lines = shown;
    m_tickets[row].loading = false;
    emit dataChanged(index(row), index(row), {LinesRole, LoadingRole});
}

void KdsTicketModel::redraw() {
    // An empty model has no first or last index to report, hence the check.
    if (!m_tickets.isEmpty()) emit dataChanged(index(0), index(int(m_tickets.size()) - 1), {LateRole});
}

QString KdsTicketModel::orderIdAt(int row) const {
    // A row outside the list gives an empty id, which markReady() takes as nothing to do.
    return row >= 0 && row < m_tickets.size() ? m_tickets.at(row).id : QString();
}

// The model's clock calls m_now at each use instead of copying it, so a clock given later through
// setClock() reaches the model too.
KitchenKdsScreenController::KitchenKdsScreenController(QObject* parent)
    : ScreenController(parent), m_now([] { return QDateTime::currentDateTime(); }),
      m_model([this] { return m_now(); }) {}

KitchenKdsScreenController::~KitchenKdsScreenController() = default;

void KitchenKdsScreenController::attached(vx::ProviderContainer* container) {
    m_subscriptions.clear();
    m_subscriptions.push_back(container->listen(kdsOrdersProvider, [this](const auto&) { refresh(); }));
    // Held while the display is open: orders of other devices come in.
    m_subscriptions.push_back(container->listen(tableOrdersFollowProvider, [](const auto&) {}));
    refresh();
}

void KitchenKdsScreenController::refresh() {
    if (!m_container) return;
    const vx::AsyncValue<Rows> queue = m_container->read(kdsOrdersProvider);
    m_status = queue.hasError() ? Failed : queue.kind() == vx::AsyncValue<Rows>::Kind::Data ? Ready : Loading;
    m_error = queue.hasError() ? QStringLiteral("Ошибка: ") + queue.errorMessage() : QString();
    // When the queue fails, the tickets already shown stay; only the status and error text change.
    // A queue that is reloading but still has a value is applied.
    if (queue.hasValue() && !queue.hasError()) {
        PowerSyncDb* db = m_container->read(powerSyncDbProvider);
        // Only new tickets have their lines read; those that stay keep what they have. The id is
        // captured rather than the row, which can change before the load ends.
        for (const QString& id : m_model.setQueue(queue.value()))
            tasks().run(loadOrderItems(db, id), [this, id](const Rows& lines) { m_model.setLines(id, lines); });
        m_model.redraw();
    }
    emit changed();
}

void KitchenKdsScreenController::markReady(int row) {
    const QString id = m_model.orderIdAt(row);
    // m_marking holds the orders whose write is under way. It is keyed by id, so it stays correct
    // when tickets shift between two presses.
    if (!m_container || id.isEmpty() || m_marking.contains(id)) return;
    m_marking.insert(id);
    // The queue follows the local sales table: the ticket goes when the write lands.
    tasks().run(markReadyTask(m_container->read(salesRepositoryProvider), id), [this, id] { m_marking.remove(id); });
}

}  // namespace velkaro::kitchen
