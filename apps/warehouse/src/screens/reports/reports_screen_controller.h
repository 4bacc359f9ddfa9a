#pragma once

// The reports page: the journal of operations of the shared period with its summary chips, the type
// chips, the employee filter and the search, a list shown ten entries at a time whose rows open into
// the operation's detail, and the export of the filtered journal to CSV. The route may name one
// operation (`routeId`, `routeType`), which then opens at once.

#include "app/screen_controller.h"
#include "data/dashboard_records.h"
#include "data/journal_entry.h"
#include "providers/currency_provider.h"
#include "screens/common/journal_format.h"
#include "screens/common/period_filter.h"
#include "screens/reports/journal_row_model.h"
#include "screens/reports/operation_detail.h"
#include "state/provider.h"
#include "widgets/compact_date_range_dialog.h"

#include <qcorotask.h>
#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

namespace velkaro::reports {

// One journal entry with the texts the search looks in, lower-cased once per load.
struct SearchableEntry {
    JournalEntry entry;
    QString title;     // lower case
    QString employee;  // lower case
    QString amount;    // the total as the row shows it
};

// The list's filter: the export's, except that the amount matches as the price formatter shows it.
bool listKeeps(const SearchableEntry& entry, const JournalFilter& filter);

// The operation's colour and icon by its type.
QColor operationColor(const QString& type);
QString operationIcon(const QString& type);

class ReportsScreenController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    // The route's query parameters; read when the screen is attached.
    Q_PROPERTY(QVariant routeId READ routeId WRITE setRouteId NOTIFY routeChanged)
    Q_PROPERTY(QVariant routeType READ routeType WRITE setRouteType NOTIFY routeChanged)

    // The period chips' state, shared with the dashboard.
    Q_PROPERTY(velkaro::PeriodFilter* period READ period CONSTANT)
    // The chosen DatePreset: 0 today … 4 custom.
    Q_PROPERTY(int preset READ preset NOTIFY periodChanged)
    Q_PROPERTY(QString typeFilter READ typeFilter NOTIFY filterChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY filterChanged)
    // The chosen employee's id, or an empty text for every employee.
    Q_PROPERTY(QString employeeFilter READ employeeFilter NOTIFY filterChanged)
    // Shown only once the employee list has loaded: label, value ("" for every employee).
    Q_PROPERTY(bool employeesShown READ employeesShown NOTIFY employeesChanged)
    Q_PROPERTY(QVariantList employeeOptions READ employeeOptions NOTIFY employeesChanged)

    // Loading until a first summary is known; an empty summary shows no chips.
    Q_PROPERTY(bool summaryLoading READ summaryLoading NOTIFY summaryChanged)
    // label, count, totalText ("" without one), color, icon
    Q_PROPERTY(QVariantList summaryChips READ summaryChips NOTIFY summaryChanged)

    // Loading until a first journal is known.
    Q_PROPERTY(bool listLoading READ listLoading NOTIFY listChanged)
    // id, type, title, itemsText, subtitle, debtText, amountText, amountColor, color, icon, opened
    Q_PROPERTY(QVariantList rows READ rows NOTIFY listChanged)
    // The same rows as a model whose rows change in place, for the view.
    Q_PROPERTY(QAbstractItemModel* rowModel READ rowModel CONSTANT)
    // The entries the filters keep, shown or not.
    Q_PROPERTY(int filteredCount READ filteredCount NOTIFY listChanged)
    Q_PROPERTY(int visibleCount READ visibleCount NOTIFY listChanged)
    // "Ещё 10 (n осталось)", or empty when every kept entry is shown.
    Q_PROPERTY(QString moreText READ moreText NOTIFY listChanged)

    Q_PROPERTY(QString openedId READ openedId NOTIFY detailChanged)
    Q_PROPERTY(bool detailLoading READ detailLoading NOTIFY detailChanged)
    Q_PROPERTY(bool detailLoaded READ detailLoaded NOTIFY detailChanged)
    Q_PROPERTY(QVariantMap detail READ detail NOTIFY detailChanged)
    // The opened entry's lines once its detail is known (an expense needs none): label, value, tone
    // (LineTone); empty while loading or after a failed read.
    Q_PROPERTY(QVariantList detailLines READ detailLines NOTIFY detailChanged)
    // head, rows (lists of text, tone, dimmed), foot, emptyText; empty without a table.
    Q_PROPERTY(QVariantMap detailTable READ detailTable NOTIFY detailChanged)
    // The opened entry's read gave nothing: "Не удалось загрузить" (never for an expense).
    Q_PROPERTY(bool detailFailed READ detailFailed NOTIFY detailChanged)
    // The opened entry's notes, shown under its lines; empty without notes or lines.
    Q_PROPERTY(QString detailNotes READ detailNotes NOTIFY detailChanged)
public:
    // The colour of a detail line or cell (LineTone): Accent is the operation's colour.
    enum Tone { Plain, Red, Green, Blue, Accent, Amber };
    Q_ENUM(Tone)

    using DetailRead = std::function<QCoro::Task<std::optional<QVariantMap>>(QString id, QString type)>;

    explicit ReportsScreenController(QObject* parent = nullptr);
    ~ReportsScreenController() override;

    QVariant routeId() const { return m_routeId ? QVariant(*m_routeId) : QVariant(); }
    QVariant routeType() const { return m_routeType ? QVariant(*m_routeType) : QVariant(); }
    void setRouteId(const QVariant& id);
    void setRouteType(const QVariant& type);

    PeriodFilter* period() const { return m_period; }
    int preset() const { return m_period->preset(); }
    QString typeFilter() const { return m_filter.type; }
    QString searchText() const { return m_filter.search; }
    QString employeeFilter() const { return m_filter.employeeId.value_or(QString()); }
    bool employeesShown() const { return m_employeesShown; }
    QVariantList employeeOptions() const { return m_employeeOptions; }
    bool summaryLoading() const { return m_summaryLoading; }
    QVariantList summaryChips() const { return m_summaryChips; }
    bool listLoading() const { return m_listLoading; }
    QVariantList rows() const { return m_rows; }
    QAbstractItemModel* rowModel() const { return m_rowModel; }
    int filteredCount() const { return static_cast<int>(m_filtered.size()); }
    int visibleCount() const { return m_visible; }
    QString moreText() const;
    QString openedId() const { return m_openedId.value_or(QString()); }
    bool detailLoading() const { return m_detailLoading; }
    bool detailLoaded() const { return m_detail.has_value(); }
    QVariantMap detail() const { return m_detail.value_or(QVariantMap()); }
    QVariantList detailLines() const;
    QVariantMap detailTable() const;
    bool detailFailed() const;
    QString detailNotes() const;

    // The period chips, as `period` has them.
    Q_INVOKABLE void selectPreset(int preset) { m_period->selectPreset(preset); }
    Q_INVOKABLE void startRangePick(velkaro::CompactDateRangeController* picker) const {
        m_period->startRangePick(picker);
    }
    Q_INVOKABLE void applyPickedRange(velkaro::CompactDateRangeController* picker) {
        m_period->applyPickedRange(picker);
    }
    // A type chip: its key; the list goes back to ten entries.
    Q_INVOKABLE void selectType(const QString& type);
    // The search field's text; the number of shown entries stays.
    Q_INVOKABLE void setSearch(const QString& text);
    // An employee's id, or an empty text for every employee.
    Q_INVOKABLE void selectEmployee(const QString& id);
    Q_INVOKABLE void showMore();
    // Opens the row, or closes it when it is the opened one.
    Q_INVOKABLE void toggleRow(const QString& id);
    // "Экспорт в CSV": the journal as loaded, narrowed by the filters.
    Q_INVOKABLE void exportCsv();

    // Loads the detail of an operation; only the read for the entry still opened when it ends (and the
    // latest one for it) is kept.
    void _loadDetail(const QString& id, const QString& type);
    // Tests put a slow read in place of the local database's.
    void setDetailRead(DetailRead read) { m_detailRead = std::move(read); }
    // The entry of the journal with that id, if loaded.
    const JournalEntry* entryById(const QString& id) const;

signals:
    void routeChanged();
    void periodChanged();
    void filterChanged();
    void employeesChanged();
    void summaryChanged();
    void listChanged();
    void detailChanged();

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void rebuildSearchable();
    void refilter();
    void rebuildRows();
    void rebuildSummary();
    QCoro::Task<std::optional<QVariantMap>> readDetail(QString id, QString type);

    std::vector<vx::Subscription> m_subscriptions;
    PriceFormatter m_format;
    std::optional<QString> m_routeId;
    std::optional<QString> m_routeType;
    bool m_routeOpened = false;

    PeriodFilter* m_period;
    JournalFilter m_filter;

    bool m_employeesShown = false;
    QVariantList m_employeeOptions;

    bool m_summaryLoading = true;
    QVariantMap m_summary;
    QVariantList m_summaryChips;

    bool m_listLoading = true;
    QList<JournalEntry> m_entries;
    QList<SearchableEntry> m_searchable;
    QList<int> m_filtered;  // indexes into m_searchable
    int m_visible = 10;
    QVariantList m_rows;
    JournalRowModel* m_rowModel;

    std::optional<QString> m_openedId;
    bool m_detailLoading = false;
    std::optional<QVariantMap> m_detail;
    quint64 m_detailSeq = 0;
    DetailRead m_detailRead;
};

}  // namespace velkaro::reports
