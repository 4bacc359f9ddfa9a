/*
 * Drives the journal screen through a chain of rebuilds: provider listeners store entries, format,
 * filter and summary, then rebuildSearchable() calls refilter(), which calls rebuildRows(). A
 * change enters the chain at the first step it affects: new entries or a new price format at the
 * top, a filter in the middle, an opened row or a longer list at the end. The opened entry's
 * detail runs beside it, held as an id, a loaded map and a sequence number that sorts out late
 * reads. The detail getters combine these on demand, so detailChanged has to follow a change to
 * them.
 */
#include "screens/reports/reports_screen_controller.h"

#include "app/error_hooks.h"
#include "data/dashboard_repository.h"
#include "providers/dashboard_figures_provider.h"
#include "providers/dashboard_provider.h"
#include "providers/dashboard_repository_provider.h"
#include "providers/employee_provider.h"
#include "screens/common/follow_part.h"
#include "utils/export_helper.h"
#include "utils/snack_bar.h"

#include <QColor>

#include <utility>

namespace velkaro::reports {

// Tones go to the view as plain integers cast from LineTone, so the two enums have to keep the
// same numbers.
static_assert(int(ReportsScreenController::Amber) == int(LineTone::Amber) &&
              int(ReportsScreenController::Accent) == int(LineTone::Accent) &&
              int(ReportsScreenController::Plain) == int(LineTone::Plain));

namespace {

const QColor kRed = QColor::fromRgba(0xFFEF4444);

QString itemsText(int count) {
    return QString::number(count) + QStringLiteral(" поз.");
}

}  // namespace

// Type, employee and search must all let the entry through, while the search needs a hit in just
// one of its three texts. The comparison is case-sensitive: setSearch() and rebuildSearchable()
// have already lowered both sides.
bool listKeeps(const SearchableEntry& e, const JournalFilter& filter) {
    if (filter.type != QLatin1String("all") && filter.type != e.entry.type) return false;
    if (filter.employeeId && e.entry.employeeId != filter.employeeId) return false;
    if (filter.search.isEmpty()) return true;
    return e.title.contains(filter.search) || e.employee.contains(filter.search) || e.amount.contains(filter.search);
}

// Sales and expenses share a colour; a type not listed keeps the initial one.
QColor operationColor(const QString& type) {
    std::uint32_t c = 0xFFA29BFE;
    if (type == QLatin1String("sale") || type == QLatin1String("expense")) c = 0xFF6C5CE7;
    else if (type == QLatin1String("income")) c = 0xFF00B894;
    else if (type == QLatin1String("transfer")) c = 0xFF0984E3;
    else if (type == QLatin1String("audit")) c = 0xFFE17055;
    else if (type == QLatin1String("write_off")) c = 0xFFD63031;
    return QColor::fromRgba(c);
}

// Names of the line icons the dashboard draws.
QString operationIcon(const QString& type) {
    if (type == QLatin1String("sale")) return QStringLiteral("shopping_bag");
    if (type == QLatin1String("income")) return QStringLiteral("download");
    if (type == QLatin1String("transfer")) return QStringLiteral("swap_horiz");
    if (type == QLatin1String("audit")) return QStringLiteral("checklist");
    if (type == QLatin1String("write_off")) return QStringLiteral("remove_circle");
    if (type == QLatin1String("expense")) return QStringLiteral("account_balance_wallet");
    return QStringLiteral("refresh");
}

ReportsScreenController::ReportsScreenController(QObject* parent)
    : ScreenController(parent), m_period(new PeriodFilter(this)), m_rowModel(new JournalRowModel(this)) {
    // The period filter is a child of this controller; its signal is passed on as this
    // controller's own.
    connect(m_period, &PeriodFilter::changed, this, &ReportsScreenController::periodChanged);
}

ReportsScreenController::~ReportsScreenController() = default;

void ReportsScreenController::setRouteId(const QVariant& id) {
    // Null, invalid and empty ids all come to mean "no entry".
    m_routeId = id.isNull() || !id.isValid() ? std::nullopt : std::optional<QString>(id.toString());
    if (m_routeId && m_routeId->isEmpty()) m_routeId.reset();
    // The route picks the opened row until attached() has opened it. After that a new route id
    // leaves the user's own choice alone.
    if (!m_routeOpened) m_openedId = m_routeId;
    emit routeChanged();
}

void ReportsScreenController::setRouteType(const QVariant& type) {
    m_routeType = type.isNull() || !type.isValid() ? std::nullopt : std::optional<QString>(type.toString());
    // An empty type counts as none, which lets attached() use its default type.
    if (m_routeType && m_routeType->isEmpty()) m_routeType.reset();
    emit routeChanged();
}

void ReportsScreenController::attached(vx::ProviderContainer* container) {
    m_subscriptions.clear();
    // A part whose provider cannot even start stays in its loading state; the others still come.
    const auto follow = [this](auto subscribe) { followPart(m_subscriptions, "reports section", subscribe); };
    // Amounts are stored as formatted text in the search data, the rows and the chips, so a new
    // format rebuilds them all.
    follow([&] { return container->listen(
        priceFormatterProvider,
        [this](const PriceFormatter& format) {
            m_format = format;
            rebuildSearchable();
            rebuildSummary();
        },
        true); });
    m_period->attach(container);
    follow([&] { return container->listen(
        employeeFilterProvider,
        [this](const std::optional<QString>& id) {
            // selectEmployee() writes to the provider and the value comes back here; an unchanged
            // id is not worth another pass over the list.
            if (m_filter.employeeId == id) return;
            m_filter.employeeId = id;
            emit filterChanged();
            refilter();
        },
        true); });
    follow([&] { return container->listen(
        employeeListProvider,
        [this](const EmployeeListState& list) {
            // The choices are offered for a settled list; during a reload or after an error they
            // are emptied.
            m_employeesShown = list.hasValue() && !list.isLoading() && !list.hasError();
            m_employeeOptions.clear();
            if (m_employeesShown) {
                // The empty value stands for everyone: selectEmployee() turns it back into no
                // filter.
                m_employeeOptions.append(QVariantMap{{QStringLiteral("label"), QStringLiteral("Все сотрудники")},
                                                     {QStringLiteral("value"), QString()}});
                for (const Employee& e : list.value())
                    m_employeeOptions.append(
                        QVariantMap{{QStringLiteral("label"), e.name()}, {QStringLiteral("value"), e.id()}});
            }
            emit employeesChanged();
        },
        true); });
    follow([&] { return container->listen(
        operationsSummaryProvider,
        [this](const vx::AsyncValue<QVariantMap>& summary) {
            // While it loads or has failed, the last summary stays when it is not empty.
            if (summary.hasValue() && !summary.isLoading() && !summary.hasError()) {
                m_summary = summary.value();
                m_summaryLoading = false;
            } else if (m_summary.isEmpty()) {
                m_summaryLoading = true;
            }
            rebuildSummary();
        },
        true); });
    follow([&] { return container->listen(
        recentOpsProvider,
        [this](const vx::AsyncValue<QList<JournalEntry>>& journal) {
            // During a reload or after a failure the last good journal stays on screen.
            if (!journal.hasValue() || journal.isLoading() || journal.hasError()) return;
            // Pointers got from entryById() point into this list and must not be used after it is
            // replaced.
            m_entries = journal.value();
            m_listLoading = false;
            rebuildSearchable();
        },
        true); });
    emit listChanged();
    // The route's entry is opened once, even if the controller is attached again. Its detail is
    // read by id, so this does not wait for the journal to contain the entry.
    if (m_openedId && !m_routeOpened) {
        m_routeOpened = true;
        // A copy, because _loadDetail() takes a reference and emits a signal while m_openedId
        // could still change.
        const QString id = *m_openedId;
        _loadDetail(id, m_routeType.value_or(QStringLiteral("sale")));
    }
}

void ReportsScreenController::rebuildSearchable() {
    m_searchable.clear();
    m_searchable.reserve(m_entries.size());
    // The amount is searched in its formatted form, so a query can match it as the user sees it
    // written.
    for (const JournalEntry& e : m_entries)
        m_searchable.append({e, e.title.toLower(), e.employeeName.toLower(), moneyText(m_format, e.total).toLower()});
    refilter();
}

// m_filtered holds positions in m_searchable and not entries, so it has to be rebuilt whenever
// that list is.
void ReportsScreenController::refilter() {
    m_filtered.clear();
    for (int i = 0; i < m_searchable.size(); ++i)
        if (listKeeps(m_searchable[i], m_filter)) m_filtered.append(i);
    rebuildRows();
}

void ReportsScreenController::rebuildRows() {
    m_rows.clear();
    // With 20 allowed and 13 matching, 13 rows are built; m_visible itself stays at 20.
    const int shown = std::min<int>(m_visible, m_filtered.size());
    for (int k = 0; k < shown; ++k) {
        const JournalEntry& e = m_searchable[m_filtered[k]].entry;
        const QColor color = operationColor(e.type);
        QString subtitle = _formatDateTimeFull(e.dateTime) + QStringLiteral(" • ") + e.employeeName;
        if (e.clientName) subtitle += QStringLiteral(" • ") + *e.clientName;
        QString debt;
        // A sale of 1000 with 400 received shows a debt of 600; an unknown received amount shows
        // none.
        if (e.type == QLatin1String("sale") && e.receivedAmount && *e.receivedAmount < e.total)
            debt = QStringLiteral("Долг: ") + moneyText(m_format, e.total - *e.receivedAmount);
        // An audit shows its item count in place of money and keeps its own colour even when
        // deleted.
        const bool audit = e.type == QLatin1String("audit");
        const bool deleted = e.status == QLatin1String("deleted");
        m_rows.append(QVariantMap{
            {QStringLiteral("id"), e.id},
            {QStringLiteral("type"), e.type},
            {QStringLiteral("title"), e.title},
            {QStringLiteral("itemsText"), itemsText(e.itemsCount)},
            {QStringLiteral("subtitle"), subtitle},
            {QStringLiteral("debtText"), debt},
            {QStringLiteral("amountText"), audit ? itemsText(e.itemsCount) : moneyText(m_format, e.total)},
            {QStringLiteral("amountColor"), !audit && deleted ? kRed : color},
            {QStringLiteral("color"), color},
            {QStringLiteral("icon"), operationIcon(e.type)},
            {QStringLiteral("opened"), m_openedId == e.id},
        });
    }
    // The model compares ids, so opening a row, which alters just its "opened" value, updates that
    // row in place.
    m_rowModel->setRows(m_rows);
    emit listChanged();
}

QString ReportsScreenController::moreText() const {
    // With 23 matches and 10 shown, 13 are left. After the limit has passed the number of matches
    // the result is negative and the text is empty.
    const int left = static_cast<int>(m_filtered.size()) - m_visible;
    if (left <= 0) return {};
    return QStringLiteral("Ещё 10 (") + QString::number(left) + QStringLiteral(" осталось)");
}

void ReportsScreenController::rebuildSummary() {
    m_summaryChips.clear();
    if (!m_summary.isEmpty()) {
        // A key absent from the summary counts as 0.
        const auto count = [this](const char* key) { return m_summary.value(QLatin1String(key)).toInt(); };
        const auto total = [this](const char* key) { return moneyText(m_format, m_summary.value(QLatin1String(key)).toDouble()); };
        const auto chip = [this](const QString& label, int n, const QString& totalText, const QVariant& color,
                                 const QString& icon) {
            m_summaryChips.append(QVariantMap{{QStringLiteral("label"), label},
                                              {QStringLiteral("count"), n},
                                              {QStringLiteral("totalText"), totalText},
                                              {QStringLiteral("color"), color},
                                              {QStringLiteral("icon"), icon}});
        };
        // The first chip adds up six kinds. The last three get chips of their own just above zero,
        // so hiding one takes nothing from the total.
        const int sales = count("salesCount"), arrivals = count("arrivalsCount"), transfers = count("transfersCount"),
                  audits = count("auditsCount"), writeOffs = count("writeOffsCount"),
                  expenses = count("expensesCount");
        // No colour: the theme's primary one.
        chip(QStringLiteral("Всего"), sales + arrivals + transfers + audits + writeOffs + expenses, {}, QVariant(),
             QStringLiteral("receipt"));
        chip(QStringLiteral("Продажи"), sales, total("salesTotal"), operationColor(QStringLiteral("sale")),
             operationIcon(QStringLiteral("sale")));
        chip(QStringLiteral("Приходы"), arrivals, total("arrivalsTotal"), operationColor(QStringLiteral("income")),
             operationIcon(QStringLiteral("income")));
        // Transfers and audits have no money total, so that text stays empty.
        chip(QStringLiteral("Перемещ."), transfers, {}, operationColor(QStringLiteral("transfer")),
             operationIcon(QStringLiteral("transfer")));
        if (audits > 0)
            chip(QStringLiteral("Ревизии"), audits, {}, operationColor(QStringLiteral("audit")),
                 operationIcon(QStringLiteral("audit")));
        if (writeOffs > 0)
            chip(QStringLiteral("Списания"), writeOffs, total("writeOffsTotal"),
                 operationColor(QStringLiteral("write_off")), operationIcon(QStringLiteral("write_off")));
        if (expenses > 0)
            chip(QStringLiteral("Расх. сотр."), expenses, total("expensesTotal"),
                 operationColor(QStringLiteral("expense")), operationIcon(QStringLiteral("expense")));
    }
    emit summaryChanged();
}

void ReportsScreenController::selectType(const QString& type) {
    m_filter.type = type.isEmpty() ? QStringLiteral("all") : type;
    // A new type starts again from the first ten rows.
    m_visible = 10;
    emit filterChanged();
    refilter();
}

void ReportsScreenController::setSearch(const QString& text) {
    const QString lower = text.toLower();
    // Compared after lowering, so a change of letter case alone does not rebuild the list.
    if (lower == m_filter.search) return;
    m_filter.search = lower;
    emit filterChanged();
    refilter();
}

void ReportsScreenController::selectEmployee(const QString& id) {
    if (!m_container) return;
    // The filter is not set here: the provider's listener in attached() does it, which keeps the
    // shared value and this screen in step.
    m_container->setState(employeeFilterProvider, id.isEmpty() ? std::nullopt : std::optional<QString>(id));
}

void ReportsScreenController::showMore() {
    if (m_visible >= m_filtered.size()) return;
    m_visible += 10;
    rebuildRows();
}

// Searches the whole journal and not the filtered rows, so an opened entry keeps its detail when a
// filter hides it. The pointer holds until m_entries changes.
const JournalEntry* ReportsScreenController::entryById(const QString& id) const {
    for (const JournalEntry& e : m_entries)
        if (e.id == id) return &e;
    return nullptr;
}

// One entry is open at a time: its own id closes it, another id takes its place.
void ReportsScreenController::toggleRow(const QString& id) {
    if (m_openedId == id) {
        m_openedId.reset();
        m_detail.reset();
        m_detailLoading = false;
        ++m_detailSeq;  // a read still running for it is dropped
        emit detailChanged();
        rebuildRows();
        return;
    }
    const JournalEntry* entry = entryById(id);
    // An id that is not in the journal leaves the opened entry as it was.
    if (!entry) return;
    m_openedId = id;
    // Copied before rebuildRows(), whose signals could lead to new entries and leave the pointer
    // dangling.
    const QString type = entry->type;
    rebuildRows();
    _loadDetail(id, type);
}

QCoro::Task<std::optional<QVariantMap>> ReportsScreenController::readDetail(QString id, QString type) {
    // A reader that has been set replaces the repository altogether.
    if (m_detailRead) return m_detailRead(std::move(id), std::move(type));
    std::shared_ptr<DashboardRepository> repo;
    // A repository that cannot be created is logged and left null; the task then ends without a
    // detail, which the screen shows as a failed read.
    try {
        if (m_container) repo = m_container->read(dashboardRepositoryProvider);
    } catch (const std::exception& e) {
        qCWarning(lcApp).noquote() << "operation detail unavailable:" << e.what();
    }
    // The coroutine takes its values as parameters and captures nothing: parameters live in its
    // frame, while captures would die with this temporary lambda at the first suspension.
    return [](std::shared_ptr<DashboardRepository> repo, QString id,
              QString type) -> QCoro::Task<std::optional<QVariantMap>> {
        if (!repo) co_return std::nullopt;
        if (type == QLatin1String("sale")) co_return co_await repo->getSaleDetail(id);
        if (type == QLatin1String("income")) co_return co_await repo->getArrivalDetail(id);
        if (type == QLatin1String("transfer")) co_return co_await repo->getTransferDetail(id);
        if (type == QLatin1String("audit")) co_return co_await repo->getAuditDetail(id);
        if (type == QLatin1String("write_off")) co_return co_await repo->getWriteOffDetail(id);
        co_return std::nullopt;  // an expense's detail is its journal entry
    }(std::move(repo), std::move(id), std::move(type));
}

void ReportsScreenController::_loadDetail(const QString& id, const QString& type) {
    m_detailLoading = true;
    // Cleared before the read, so the previous entry's detail cannot show under the new one.
    m_detail.reset();
    // Opening an entry, closing it and opening it again gives 1, 2 and 3. The first read then
    // still matches the id, but its 1 is not 3 and it is dropped.
    const quint64 seq = ++m_detailSeq;
    emit detailChanged();
    // Reads of earlier openings still end, in any order: only this one, for the entry still opened,
    // is shown.
    tasks().run(readDetail(id, type), [this, seq, id](std::optional<QVariantMap> detail) {
        if (seq != m_detailSeq || m_openedId != id) return;
        m_detail = std::move(detail);
        m_detailLoading = false;
        emit detailChanged();
    });
}

namespace {

QVariantList cellsOf(const QList<DetailCell>& cells) {
    QVariantList out;
    for (const DetailCell& c : cells)
        out.append(QVariantMap{{QStringLiteral("text"), c.text},
                               {QStringLiteral("tone"), static_cast<int>(c.tone)},
                               {QStringLiteral("dimmed"), c.dimmed}});
    return out;
}

}  // namespace

QVariantList ReportsScreenController::detailLines() const {
    if (!m_openedId || m_detailLoading) return {};
    const JournalEntry* e = entryById(*m_openedId);
    // An expense needs no read, so it has lines without a detail; for other types a missing detail
    // means no lines.
    if (!e || (!m_detail && e->type != QLatin1String("expense"))) return {};
    QVariantList out;
    // The namespace is needed: inside the class the plain name finds this method, which hides the
    // free function.
    for (const DetailLine& l : reports::detailLines(*e, m_detail, m_format))
        out.append(QVariantMap{{QStringLiteral("label"), l.label},
                               {QStringLiteral("value"), l.value},
                               {QStringLiteral("tone"), static_cast<int>(l.tone)}});
    return out;
}

QVariantMap ReportsScreenController::detailTable() const {
    if (!m_openedId || m_detailLoading) return {};
    const JournalEntry* e = entryById(*m_openedId);
    if (!e) return {};
    const std::optional<DetailTable> t = reports::detailTable(*e, m_detail, m_format);
    if (!t) return {};
    QVariantList rows;
    // The QVariant wrapper keeps the row as one nested element; appending the bare list would
    // merge its cells into one flat list.
    for (const QList<DetailCell>& row : t->rows) rows.append(QVariant(cellsOf(row)));
    return {{QStringLiteral("head"), t->head},
            {QStringLiteral("rows"), rows},
            {QStringLiteral("foot"), cellsOf(t->foot)},
            {QStringLiteral("emptyText"), t->emptyText}};
}

bool ReportsScreenController::detailFailed() const {
    // Reached with neither a running read nor a detail, so the read has ended empty. For an
    // expense that is normal; an entry missing from the journal counts as failed.
    if (!m_openedId || m_detailLoading || m_detail) return false;
    const JournalEntry* e = entryById(*m_openedId);
    return !e || e->type != QLatin1String("expense");
}

QString ReportsScreenController::detailNotes() const {
    if (!m_openedId || m_detailLoading) return {};
    const JournalEntry* e = entryById(*m_openedId);
    // The same condition as in detailLines(), so notes and lines appear together.
    if (!e || (!m_detail && e->type != QLatin1String("expense"))) return {};
    return e->notes.value_or(QString());
}

void ReportsScreenController::exportCsv() {
    // Nothing loaded yet: nothing to say.
    if (m_entries.isEmpty() || !m_container) return;
    const AppCurrency currency = m_container->read(currencyProvider);
    std::optional<ExchangeRates> rates;
    // Rates are read just for a currency other than the som; if they have not loaded, none are
    // passed on.
    if (currency != AppCurrency::kgs) rates = m_container->read(exchangeRatesProvider).valueOrNull();
    // Built from the whole journal and the current filter, so rows still behind "Ещё 10" are not
    // held back by the shown count.
    const QList<QStringList> rows = journalCsvRows(m_entries, m_filter, CsvMoney::of(currency, rates));
    // Entries exist but the filter left none, which is worth a message, unlike the silent return
    // above.
    if (rows.isEmpty()) {
        showErrorSnackBar(m_container, QStringLiteral("Нет данных для экспорта"));
        return;
    }
    tasks().run(ExportHelper::exportToCsv(this, &snackBars(*m_container), rows,
                                          journalCsvFileName(QDate::currentDate())));
}

}  // namespace velkaro::reports
