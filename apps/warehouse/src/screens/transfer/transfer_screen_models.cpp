/*
 * Formats the transfer screen's data as rows for QML lists, with small text helpers used beside
 * the models. Each model keeps its own list, replaced as a whole by setLines, setTransfers or
 * reset, and data() builds the texts on request, so a change shows only once the model announces
 * it. Draft lines and acceptance counts can be updated in place, which keeps the view's rows; the
 * cards are reset each time.
 */
#include "screens/transfer/transfer_screen_models.h"

#include "common/counted_noun.h"
#include "common/money.h"
#include "common/number_input.h"
#include "data/transfer_repository.h"
#include "screens/common/picked_photos.h"

#include <QVariantList>
#include <QVariantMap>

#include <algorithm>

namespace velkaro::transfer {

namespace {

// Used both for the lines a card lists and for its "more" text, so the two add up to the whole: of
// 5 lines, 3 are listed and 2 are counted in the text.
constexpr int kCardLines = 3;

}  // namespace

QString outOfStockText(const QString& productName) {
    return QLatin1Char('"') + productName + QStringLiteral("\" — нет в наличии");
}

// Under cost, a product without a cost price is shown with a price of 0. Under simple, no price is
// formatted and the symbol is unused.
QString unitPriceText(const Product& product, TransferPricingMode mode, const QString& symbol) {
    switch (mode) {
        case TransferPricingMode::cost:
            return formatMoney(product.costPrice().value_or(0.0), MoneyFormat::symbolFirst(symbol)) + QStringLiteral(" (себест.)");
        case TransferPricingMode::selling:
            return formatMoney(product.sellingPrice(), MoneyFormat::symbolFirst(symbol)) + QStringLiteral(" (продажа)");
        case TransferPricingMode::simple:
            return QStringLiteral("без оценки");
    }
    return {};
}

QString moreLinesText(int lines) {
    if (lines <= kCardLines) return {};
    return QStringLiteral("... ещё ") + countedNoun(lines - kCardLines, nouns::position);
}

// ---- catalogue ----

TransferProductModel::TransferProductModel(QObject* parent)
    : ProductTiles("priceText",
                   [](const Product& p, const QString& symbol) { return formatMoney(p.sellingPrice(), MoneyFormat::symbolFirst(symbol)); },
                   parent) {}

// ---- draft lines ----

void TransferLineModel::setLines(QList<TransferItemDraft> lines, TransferPricingMode mode, QString symbol) {
    // Rows count as the same when the product ids match in the same order. A different size skips
    // the loop, so m_lines is not read past its end, and the first mismatch ends it. Going from A,
    // B to A, B with new quantities updates in place; going to B, A resets.
    bool sameRows = lines.size() == m_lines.size();
    for (qsizetype i = 0; sameRows && i < lines.size(); ++i)
        sameRows = lines[i].product.id() == m_lines[i].product.id();
    if (!sameRows) {
        // The list is swapped between the two calls because views must not ask for rows while the
        // count and the contents disagree.
        beginResetModel();
        m_lines = std::move(lines);
        m_mode = mode;
        m_symbol = std::move(symbol);
        endResetModel();
        return;
    }
    m_lines = std::move(lines);
    m_mode = mode;
    m_symbol = std::move(symbol);
    // No roles are named, so all of them are read again: a new mode or symbol changes the detail
    // text even when no quantity did. An empty list has no first or last row to report.
    if (!m_lines.isEmpty()) emit dataChanged(index(0), index(int(m_lines.size()) - 1));
}

int TransferLineModel::rowCount(const QModelIndex& parent) const {
    // A flat list has no children, so any valid parent gets 0.
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant TransferLineModel::data(const QModelIndex& index, int role) const {
    // Turns away invalid indexes, those of another model and rows beyond the list, so at() below
    // is given a row that exists.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const TransferItemDraft& line = m_lines.at(index.row());
    switch (role) {
        case IdRole: return line.product.id();
        case Qt::DisplayRole:
        case NameRole: return line.product.name();
        case DetailRole:
            // The stock figure comes from the product, not from the quantity in the draft.
            return unitPriceText(line.product, m_mode, m_symbol) + QStringLiteral(" · В наличии: ") +
                   numberFieldText(line.product.quantity()) + QStringLiteral(" шт");
        case QuantityRole: return line.quantity;
        default: return {};
    }
}

// QML delegates reach the values by these names, so renaming one means changing the delegates that
// use it.
QHash<int, QByteArray> TransferLineModel::roleNames() const {
    return {{IdRole, "productId"}, {NameRole, "name"}, {DetailRole, "detail"}, {QuantityRole, "quantity"}};
}

// ---- cards ----

void TransferCardModel::setTransfers(QList<Transfer> transfers, bool outgoing) {
    // The direction changes the title and status of every card, so the whole model is reset rather
    // than compared row by row.
    beginResetModel();
    m_transfers = std::move(transfers);
    m_outgoing = outgoing;
    endResetModel();
}

int TransferCardModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_transfers.size());
}

QVariant TransferCardModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Transfer& t = m_transfers.at(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case TitleRole: {
            // A card names the other side of the transfer: the receiving warehouse when outgoing,
            // the sending one when incoming. A missing name falls back to a general word.
            const auto& name = m_outgoing ? t.toWarehouseName() : t.fromWarehouseName();
            return (m_outgoing ? QStringLiteral("Куда: ") : QStringLiteral("От: ")) +
                   name.value_or(QStringLiteral("Склад"));
        }
        case SenderRole:
            return t.senderEmployeeName() ? QStringLiteral("Отправил: ") + *t.senderEmployeeName() : QString();
        case StatusRole:
            // Outgoing cards show the pending label without looking at the transfer's own status.
            return m_outgoing ? TransferRepository::statusLabel(TransferStatus::pending)
                              : TransferRepository::statusLabel(t.status());
        case CommentRole:
            return t.senderNotes() && !t.senderNotes()->isEmpty() ? QStringLiteral("💬 ") + *t.senderNotes()
                                                                  : QString();
        case LinesRole: {
            QVariantList lines;
            const QList<TransferItem>& items = t.items();
            // The smaller of the two bounds the loop: 2 items give 2 entries, 5 give 3.
            for (qsizetype i = 0; i < std::min<qsizetype>(kCardLines, items.size()); ++i)
                lines.append(QVariantMap{{"name", items[i].productName()},
                                         {"quantity", QString::number(items[i].quantitySent()) + QStringLiteral(" шт")}});
            return lines;
        }
        // Takes the full number of items, as moreLinesText subtracts the listed ones itself.
        case MoreRole: return moreLinesText(int(t.items().size()));
        default: return {};
    }
}

QHash<int, QByteArray> TransferCardModel::roleNames() const {
    return {{TitleRole, "title"},     {SenderRole, "sender"}, {StatusRole, "statusLabel"},
            {CommentRole, "comment"}, {LinesRole, "lines"},   {MoreRole, "more"}};
}

// ---- acceptance counts ----

void AcceptLineModel::reset(QList<TransferItem> lines) {
    beginResetModel();
    m_lines = std::move(lines);
    // Cleared first, so that counts of products from an earlier transfer do not remain in
    // counts().
    m_counts.clear();
    for (const TransferItem& line : m_lines) m_counts.insert(line.productId(), line.quantitySent());
    endResetModel();
}

// Takes a plain row instead of a model index and answers 0 for one outside the list.
int AcceptLineModel::countAt(int row) const {
    if (row < 0 || row >= m_lines.size()) return 0;
    return m_counts.value(m_lines[row].productId());
}

void AcceptLineModel::step(int row, int delta) {
    if (row < 0 || row >= m_lines.size()) return;
    const TransferItem& line = m_lines[row];
    const int now = m_counts.value(line.productId());
    const int next = now + delta;
    // A step past either bound is dropped, not clamped, and no signal is sent. With 5 sent and the
    // count at 5, plus one gives 6 and is refused, while minus one gives 4; at 0, minus one is
    // refused.
    if (next < 0 || next > line.quantitySent()) return;
    m_counts.insert(line.productId(), next);
    // Lines of the same product share the count: every row may have changed.
    emit dataChanged(index(0), index(int(m_lines.size()) - 1), {CountRole, FullRole});
}

int AcceptLineModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant AcceptLineModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const TransferItem& line = m_lines.at(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case NameRole: return line.productName();
        case SentTextRole:
            return QStringLiteral("Отправлено: ") + QString::number(line.quantitySent()) + QStringLiteral(" шт");
        case CountRole: return m_counts.value(line.productId());
        // Computed from the count rather than stored, which is why step announces this role
        // together with CountRole.
        case FullRole: return m_counts.value(line.productId()) == line.quantitySent();
        default: return {};
    }
}

QHash<int, QByteArray> AcceptLineModel::roleNames() const {
    return {{NameRole, "name"}, {SentTextRole, "sentText"}, {CountRole, "count"}, {FullRole, "full"}};
}

}  // namespace velkaro::transfer
