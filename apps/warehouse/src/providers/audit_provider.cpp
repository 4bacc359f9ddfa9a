/*
 * Holds the one audit being worked on and keeps the audit lists loaded. Actions on the held audit
 * write through the repository first and then read it again or release it, so the held state is
 * what the repository returned rather than a local edit. A generation counter settles which of
 * several overlapping refreshes may replace that state. The lists load on their own, reload on
 * table changes and publish loading, data or error. The filtered lines are derived from the held
 * audit, the search text and the chosen filter.
 */
#include "providers/audit_provider.h"

#include "common/error_text.h"
#include "data/power_sync_db.h"
#include "providers/audit_repository_provider.h"

#include <QPointer>

namespace velkaro {

namespace {

// A source that can't be read gives an empty one, which AuditListNotifier tests before
// subscribing: the list is then still loaded, just without following changes.
TableChangeSource changeSourceOf(vx::Ref& ref) {
    try {
        return ref.read(tableChangeSourceProvider);
    } catch (const std::exception& e) {
        qCDebug(lcAudits).noquote() << "audit list subscription setup error:" << errorText(e);
        return {};
    }
}

AuditListSession sessionOf(const AuthState& auth) {
    AuditListSession s;
    if (auth.currentCompany) s.companyId = auth.currentCompany->id();
    // Only a warehouse among the available ones narrows the list; otherwise the whole company.
    if (const std::optional<Warehouse> w = auth.selectedWarehouse()) s.warehouseId = w->id();
    return s;
}

// The session is passed as a function, so each load sees the company and warehouse of that moment
// rather than those at creation. The container is held by bare pointer and must outlive the
// notifier.
std::unique_ptr<AuditListNotifier> makeList(vx::Ref& ref, AuditListNotifier::Kind kind) {
    vx::ProviderContainer* c = &ref.container();
    auto session = [c]() { return sessionOf(c->read(auditSessionProvider)); };
    return std::make_unique<AuditListNotifier>(kind, ref.read(auditRepositoryProvider), session,
                                               changeSourceOf(ref));
}

bool keptBy(const AuditItem& item, AuditFilter filter) {
    switch (filter) {
        case AuditFilter::all: return true;
        case AuditFilter::match: return item.isMatch();
        case AuditFilter::surplus: return item.isSurplus();
        case AuditFilter::shortage: return item.isShortage();
        case AuditFilter::unchecked: return !item.isChecked();
    }
    // Reached only by a value outside the enumerators; such a filter hides nothing.
    return true;
}

}  // namespace

// ---- the held audit ----

CurrentAuditNotifier::CurrentAuditNotifier(vx::ProviderContainer* container)
    : vx::Notifier<std::optional<Audit>>(std::nullopt), m_container(container) {}

// Taking a new number makes a refresh still waiting for its read drop its result, so it can't
// bring back the audit just replaced or released.
void CurrentAuditNotifier::hold(std::optional<Audit> audit) {
    ++m_generation;
    setState(std::move(audit));
}

// The warehouse is sought in three steps: the selected id, the first available one, then a row of
// the warehouses table. A selected id outside the available warehouses is kept without a name.
// True means the audit was created, even if this notifier was gone by then and could not hold it.
QCoro::Task<bool> CurrentAuditNotifier::startAudit() {
    QPointer<CurrentAuditNotifier> self(this);
    // A copy, with the repository taken beside it: the notifier may be gone after a suspension, so
    // nothing after an await touches its members without checking self.
    const AuthState auth = m_container->read(auditSessionProvider);
    const auto repository = m_container->read(auditRepositoryProvider);
    std::optional<QString> companyId;
    if (auth.currentCompany) companyId = auth.currentCompany->id();
    std::optional<QString> warehouseId = auth.selectedWarehouseId;
    std::optional<QString> warehouseName;
    if (const std::optional<Warehouse> w = auth.selectedWarehouse()) warehouseName = w->name();
    if (!warehouseId && !auth.availableWarehouses.isEmpty()) {
        warehouseId = auth.availableWarehouses.first().id();
        warehouseName = auth.availableWarehouses.first().name();
    }
    if (!warehouseId && companyId) {
        try {
            PowerSyncDb* db = m_container->read(powerSyncDbProvider);
            QVariantList params;
            params << *companyId;
            const auto row = co_await db->getOptional(
                QStringLiteral("SELECT id, name FROM warehouses WHERE organization_id = ? LIMIT 1"), params);
            if (row) {
                warehouseId = row->value(QStringLiteral("id")).toString();
                // A null name stays none instead of becoming an empty string.
                if (!row->value(QStringLiteral("name")).isNull())
                    warehouseName = row->value(QStringLiteral("name")).toString();
            }
        } catch (const std::exception& e) {
            // Not fatal by itself: warehouseId stays none and the check below refuses the start.
            qCDebug(lcAudits).noquote() << "startAudit: warehouse lookup failed:" << errorText(e);
        }
    }
    if (!companyId || !warehouseId) {
        qCWarning(lcAudits).noquote() << "startAudit: companyId=" + companyId.value_or(QStringLiteral("null")) +
                                             ", warehouseId=" + warehouseId.value_or(QStringLiteral("null")) +
                                             ", warehouses=" + QString::number(auth.availableWarehouses.size()) +
                                             " — cannot start";
        co_return false;
    }
    std::optional<QString> employeeId;
    std::optional<QString> employeeName;
    if (auth.currentEmployee) {
        employeeId = auth.currentEmployee->id();
        employeeName = auth.currentEmployee->name();
    }
    try {
        Audit audit = co_await repository->createAudit(*companyId, employeeId, employeeName, *warehouseId,
                                                       warehouseName);
        if (self) self->hold(std::move(audit));
    } catch (const std::exception& e) {
        qCWarning(lcAudits).noquote() << "startAudit error:" << errorText(e);
        co_return false;
    }
    co_return true;
}

// The first read shows whether the audit exists and is a draft to resume; the held one comes from
// the second read, since the first predates the resume and the recalculation. A missing audit or a
// thrown error gives false and leaves the held audit alone, but nothing here undoes a resume
// already done.
QCoro::Task<bool> CurrentAuditNotifier::loadAudit(QString auditId) {
    QPointer<CurrentAuditNotifier> self(this);
    const auto repository = m_container->read(auditRepositoryProvider);
    try {
        const std::optional<Audit> first = co_await repository->getAuditWithItems(auditId);
        if (!first) co_return false;
        if (first->status() == AuditStatus::draft) co_await repository->resumeAudit(auditId);
        co_await repository->recalcMovements(auditId);
        std::optional<Audit> audit = co_await repository->getAuditWithItems(auditId);
        if (!audit) co_return false;
        if (self) self->hold(std::move(audit));
    } catch (const std::exception& e) {
        qCWarning(lcAudits).noquote() << "loadAudit error:" << errorText(e);
        co_return false;
    }
    co_return true;
}

// None means success; a text says why nothing was scanned. The code must equal a line's barcode
// exactly, and among duplicates the first line in the audit's order takes the scan. Repository
// errors aren't caught here and reach the caller.
QCoro::Task<std::optional<QString>> CurrentAuditNotifier::scanBarcode(QString code) {
    if (!state()) co_return noAuditText();
    std::optional<QString> lineId;
    for (const AuditItem& item : state()->items())
        if (item.productBarcode() && *item.productBarcode() == code) {
            lineId = item.id();
            break;
        }
    if (!lineId) co_return notFoundText();
    QPointer<CurrentAuditNotifier> self(this);
    const auto repository = m_container->read(auditRepositoryProvider);
    co_await repository->scanItem(*lineId);
    if (self) co_await self->refresh();
    co_return std::nullopt;
}

// The count is passed on as given, so its range is the repository's to judge. The held audit
// changes only through the refresh, which does nothing when none is held.
QCoro::Task<> CurrentAuditNotifier::setActualQuantity(QString lineId, int count) {
    QPointer<CurrentAuditNotifier> self(this);
    const auto repository = m_container->read(auditRepositoryProvider);
    co_await repository->updateActualQuantity(lineId, count);
    if (self) co_await self->refresh();
}

QCoro::Task<> CurrentAuditNotifier::saveDraft() {
    if (!state()) co_return;
    QPointer<CurrentAuditNotifier> self(this);
    const QString id = state()->id();
    const auto repository = m_container->read(auditRepositoryProvider);
    co_await repository->saveDraft(id);
    // Another audit may have been loaded while the write ran; comparing ids releases only the one
    // that was saved.
    if (self && self->state() && self->state()->id() == id) self->hold(std::nullopt);
}

// An error thrown by the repository skips the release, so the audit then stays held.
QCoro::Task<> CurrentAuditNotifier::cancelAudit() {
    if (!state()) co_return;
    QPointer<CurrentAuditNotifier> self(this);
    const QString id = state()->id();
    const auto repository = m_container->read(auditRepositoryProvider);
    co_await repository->cancelAudit(id);
    if (self && self->state() && self->state()->id() == id) self->hold(std::nullopt);
}

QCoro::Task<bool> CurrentAuditNotifier::completeAudit() {
    if (!state()) co_return false;
    QPointer<CurrentAuditNotifier> self(this);
    const QString id = state()->id();
    const auto repository = m_container->read(auditRepositoryProvider);
    const bool ok = co_await repository->completeAudit(id);
    // A false answer keeps the audit held, with its lines still at hand.
    if (ok && self && self->state() && self->state()->id() == id) self->hold(std::nullopt);
    co_return ok;
}

QCoro::Task<> CurrentAuditNotifier::refresh() {
    if (!state()) co_return;
    QPointer<CurrentAuditNotifier> self(this);
    const QString id = state()->id();
    // A read started later (or a release) wins over this one.
    const quint64 generation = ++m_generation;
    const auto repository = m_container->read(auditRepositoryProvider);
    std::optional<Audit> audit = co_await repository->getAuditWithItems(id);
    // With the counter at 4, two overlapping refreshes take 5 and 6; the first finds 6 when its
    // read ends and drops its audit, whichever read ends first.
    if (!self || self->m_generation != generation || !self->state() || self->state()->id() != id) co_return;
    // This uses setState and not hold, as this read already owns the latest number. An audit no
    // longer found arrives as none and so empties the state.
    self->setState(std::move(audit));
}

// ---- the lists ----

AuditListNotifier::AuditListNotifier(Kind kind, std::shared_ptr<AuditRepository> repository,
                                     std::function<AuditListSession()> session, TableChangeSource changes)
    : vx::Notifier<AuditListState>(AuditListState::loading()),
      m_kind(kind),
      m_repository(std::move(repository)),
      m_session(std::move(session)) {
    // The first load runs whether or not a subscription follows.
    m_tasks.run(load());
    const AuditListSession s = m_session();
    if (!changes || !s.companyId) return;
    // A string literal, so the error callback can keep the bare pointer without touching the
    // notifier.
    const char* owner = m_kind == Kind::Drafts ? "AuditDraftsNotifier" : "AuditsListNotifier";
    try {
        // The subscription keeps the company and warehouse of this moment, while each reload it
        // triggers asks the session anew.
        m_subscription = changes(
            *s.companyId, QStringLiteral("audits"), s.warehouseId, [this] { m_tasks.run(load()); },
            [owner](const QString& error) { qCDebug(lcAudits).noquote() << owner << "realtime error:" << error; });
        m_subscribed = true;
    } catch (const std::exception& e) {
        // A failed setup costs only the live updates; the load started above goes on.
        qCDebug(lcAudits).noquote() << owner << "subscription setup error:" << errorText(e);
    }
}

// The change callback captures this, so the subscription is closed before the members go.
AuditListNotifier::~AuditListNotifier() {
    m_subscription.close();
}

// Without a company the result is an empty list rather than a lasting loading state. Otherwise
// each reload passes through loading again, so the previous list isn't shown meanwhile.
QCoro::Task<> AuditListNotifier::load() {
    const AuditListSession s = m_session();
    if (!s.companyId) {
        setState(AuditListState::data({}));
        co_return;
    }
    setState(AuditListState::loading());
    QPointer<AuditListNotifier> self(this);
    const auto repository = m_repository;  // the notifier may be gone when the read ends
    // Stays none when the read throws, which keeps an empty list, shown as data, apart from a
    // failure.
    std::optional<QList<Audit>> list;
    QString failure;
    try {
        if (m_kind == Kind::Drafts)
            list = co_await repository->getDrafts(*s.companyId, s.warehouseId);
        else
            list = co_await repository->getAudits(*s.companyId, s.warehouseId);
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    if (!self) co_return;
    if (list)
        setState(AuditListState::data(std::move(*list)));
    else
        setState(AuditListState::error(failure));
}

// Search and filter must both pass. The query is lowered and trimmed once, so "  Milk " becomes
// "milk" and finds "Milk 1L" by name, while a text of blanks leaves only the filter to decide.
// Kept lines stay in the audit's order.
QList<AuditItem> filterAuditItems(const QList<AuditItem>& items, const QString& search, AuditFilter filter) {
    const QString query = search.toLower().trimmed();
    QList<AuditItem> kept;
    for (const AuditItem& item : items) {
        if (!query.isEmpty()) {
            const bool found = item.productName().toLower().contains(query) ||
                               (item.productBarcode() && item.productBarcode()->contains(query)) ||
                               (item.productSku() && item.productSku()->toLower().contains(query));
            if (!found) continue;
        }
        if (keptBy(item, filter)) kept << item;
    }
    return kept;
}

// Nothing is watched here: the notifier reads the session and repository through the container at
// each action, so a session change doesn't rebuild it and lose the held audit.
const vx::NotifierProvider<CurrentAuditNotifier> currentAuditProvider{
    "currentAuditProvider",
    [](vx::Ref& ref) { return std::make_unique<CurrentAuditNotifier>(&ref.container()); }};
// This list and the drafts below are separate notifiers, each with its own state, load and
// subscription.
const vx::NotifierProvider<AuditListNotifier> auditsListProvider{
    "auditsListProvider", [](vx::Ref& ref) { return makeList(ref, AuditListNotifier::Kind::All); }};
const vx::NotifierProvider<AuditListNotifier> auditDraftsProvider{
    "auditDraftsProvider", [](vx::Ref& ref) { return makeList(ref, AuditListNotifier::Kind::Drafts); }};
const vx::StateProvider<QString> auditSearchQueryProvider{"auditSearchQuery",
                                                          [](vx::Ref&) { return QString(); }};
const vx::StateProvider<AuditFilter> auditFilterProvider{"auditFilter", [](vx::Ref&) { return AuditFilter::all; }};
const vx::Provider<QList<AuditItem>> filteredAuditItemsProvider{
    "filteredAuditItems", [](vx::Ref& ref) {
        // All three are watched before the early return, so the dependencies are the same whether
        // or not an audit is held.
        const std::optional<Audit> audit = ref.watch(currentAuditProvider);
        const QString search = ref.watch(auditSearchQueryProvider);
        const AuditFilter filter = ref.watch(auditFilterProvider);
        if (!audit) return QList<AuditItem>();
        return filterAuditItems(audit->items(), search, filter);
    }};

}  // namespace velkaro
