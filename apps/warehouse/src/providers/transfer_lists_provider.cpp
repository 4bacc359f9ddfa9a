/*
 * Serves three transfer lists and a count of pending incoming transfers. makeList gives each
 * notifier a session reader, a realtime change source and a watch on the local table. Events from
 * either source lead to _loadTransfers, which publishes loading and then data or an error. Each
 * load reads the session afresh, while both subscriptions keep the company and warehouse they were
 * set up with. The count has no notifier: a local write invalidates its provider, which then
 * computes it again.
 */
#include "providers/transfer_lists_provider.h"

#include "common/error_text.h"
#include "data/power_sync_db.h"
#include "providers/auth_provider.h"
#include "providers/transfer_repository_provider.h"

#include <QPointer>

namespace velkaro {

namespace {

const char* ownerName(TransferListNotifier::Kind kind) {
    switch (kind) {
        case TransferListNotifier::Kind::Incoming: return "PendingIncomingTransfersNotifier";
        case TransferListNotifier::Kind::Outgoing: return "PendingOutgoingTransfersNotifier";
        case TransferListNotifier::Kind::All: return "TransfersListNotifier";
    }
    return "TransfersListNotifier";
}

// A failed read gives an empty source, which the constructor tests for, so the list still loads,
// only without realtime events.
TableChangeSource changeSourceOf(vx::Ref& ref) {
    try {
        return ref.read(tableChangeSourceProvider);
    } catch (const std::exception& e) {
        qCDebug(lcTransfers).noquote() << "transfer list subscription setup error:" << errorText(e);
        return {};
    }
}

std::unique_ptr<TransferListNotifier> makeList(vx::Ref& ref, TransferListNotifier::Kind kind) {
    vx::ProviderContainer* c = &ref.container();
    // The notifier calls this at every load, long after the build has returned, so it captures the
    // container's address and not the Ref.
    auto session = [c]() {
        const AuthState auth = c->read(authProvider);
        TransferListSession s;
        if (auth.currentCompany) s.companyId = auth.currentCompany->id();
        s.warehouseId = auth.selectedWarehouseId;
        return s;
    };
    auto list = std::make_unique<TransferListNotifier>(kind, ref.read(transferRepositoryProvider), session,
                                                       changeSourceOf(ref));
    list->followLocal(optionalPowerSyncDb(ref));
    return list;
}

// Builds `self` anew after each committed local write to the transfers table.
void followLocalTransfers(vx::Ref& ref, const vx::ProviderBase& self) {
    LocalTableChanges changes;
    try {
        changes = ref.read(localTableChangesProvider);
    } catch (const std::exception&) {
        return;  // a scope without a database has nothing to follow
    }
    if (!changes) return;
    // Shared with the dispose callback, which keeps the handle alive beyond this function and
    // closes it there.
    auto subscription = std::make_shared<vx::Subscription>();
    // The callback holds self by reference, so self must outlive the subscription; a provider at
    // namespace scope does.
    vx::ProviderContainer* container = &ref.container();
    *subscription = changes(QStringLiteral("transfers"), [container, &self] { container->invalidate(self); });
    ref.onDispose([subscription] { subscription->close(); });
}

// The count provider's lambda returns a task without being a coroutine itself, so its early exit
// needs a task that yields 0.
QCoro::Task<int> noCount() {
    co_return 0;
}

}  // namespace

TransferListNotifier::TransferListNotifier(Kind kind, std::shared_ptr<TransferRepository> repository,
                                           std::function<TransferListSession()> session, TableChangeSource changes)
    : vx::Notifier<TransferListState>(TransferListState::loading()),
      m_kind(kind),
      m_repository(std::move(repository)),
      m_session(std::move(session)) {
    // Started before the checks below, so a list without a subscription still gets its first
    // result.
    m_tasks.run(_loadTransfers());
    const TransferListSession s = m_session();
    // The All list needs only a company, the other two a warehouse as well. followLocal and
    // _loadTransfers apply the same rule, so change all three together.
    if (!changes || !s.companyId || (m_kind != Kind::All && !s.warehouseId)) return;
    const char* owner = ownerName(m_kind);
    try {
        // The realtime service serves transfers by company; every event of it reloads this list.
        m_subscription = changes(
            *s.companyId, QStringLiteral("transfers"), std::nullopt, [this] { m_tasks.run(_loadTransfers()); },
            [owner](const QString& error) {
                qCDebug(lcTransfers).noquote() << owner << "realtime error:" << error;
            });
        // Reached only when the subscribing call did not throw.
        m_subscribed = true;
    } catch (const std::exception& e) {
        qCDebug(lcTransfers).noquote() << owner << "subscription setup error:" << errorText(e);
    }
}

TransferListNotifier::~TransferListNotifier() {
    // Both callbacks capture this, so they are closed before any member goes. m_tasks is declared
    // last and therefore destroyed first, while the repository and session reader still exist.
    m_localWatch.close();
    m_subscription.close();
}

void TransferListNotifier::followLocal(PowerSyncDb* db) {
    const TransferListSession s = m_session();
    if (!db || !s.companyId || (m_kind != Kind::All && !s.warehouseId)) return;
    QString sql;
    QVariantList params{*s.companyId};
    if (m_kind == Kind::All) {
        sql = QStringLiteral("SELECT id, status FROM transfers WHERE company_id = ?");
        // Each placeholder takes its own parameter in order: company c1 and warehouse w1 bind as
        // c1, w1, w1.
        if (s.warehouseId) {
            sql += QStringLiteral(" AND (from_warehouse_id = ? OR to_warehouse_id = ?)");
            params << *s.warehouseId << *s.warehouseId;
        }
        // The id breaks ties in created_at, so equal timestamps cannot reorder the rows and look
        // like a change in the comparison below.
        sql += QStringLiteral(" ORDER BY created_at DESC, id LIMIT %1").arg(TransferRepository::kListLimit);
    } else {
        // Only the column name is inserted as text, because a placeholder can bind values but not
        // names.
        sql = QStringLiteral("SELECT id, status FROM transfers WHERE company_id = ? AND %1 = ? AND status IN "
                             "('pending', 'inTransit') ORDER BY id")
                  .arg(m_kind == Kind::Incoming ? QStringLiteral("to_warehouse_id")
                                                : QStringLiteral("from_warehouse_id"));
        params << *s.warehouseId;
    }
    // The first delivery is what the first load already reads.
    auto seen = std::make_shared<std::optional<Rows>>();
    // The outer optional tells "nothing delivered yet" from an empty result. If t1 arrives as
    // pending, that is only stored; the same rows again are dropped; t1 as inTransit differs and
    // starts a load.
    m_localWatch = db->watch(sql, params, [this, seen](const Rows& rows) {
        const bool first = !seen->has_value();
        if (!first && **seen == rows) return;
        *seen = rows;
        if (!first) m_tasks.run(_loadTransfers());
    });
}

QCoro::Task<> TransferListNotifier::_loadTransfers() {
    const TransferListSession s = m_session();
    // An incomplete session is not an error: the list becomes empty without passing through
    // loading.
    if (!s.companyId || (m_kind != Kind::All && !s.warehouseId)) {
        setState(TransferListState::data({}));
        co_return;
    }
    setState(TransferListState::loading());
    QPointer<TransferListNotifier> self(this);
    const auto repository = m_repository;  // the notifier may be gone when the read ends
    // Stays unset on failure, which keeps a failed read apart from a successful read of no
    // transfers.
    std::optional<QList<Transfer>> list;
    QString failure;
    try {
        if (m_kind == Kind::Incoming)
            list = co_await repository->getPendingIncoming(*s.companyId, *s.warehouseId);
        else if (m_kind == Kind::Outgoing)
            list = co_await repository->getPendingOutgoing(*s.companyId, *s.warehouseId);
        else
            list = co_await repository->getTransfers(*s.companyId, s.warehouseId);
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    // The notifier can be destroyed during the await, so no member may be touched before this
    // test.
    if (!self) co_return;
    if (list)
        setState(TransferListState::data(std::move(*list)));
    else
        setState(TransferListState::error(failure));
}

const vx::NotifierProvider<TransferListNotifier> pendingIncomingTransfersProvider{
    "pendingIncomingTransfersProvider",
    [](vx::Ref& ref) { return makeList(ref, TransferListNotifier::Kind::Incoming); }};
const vx::NotifierProvider<TransferListNotifier> pendingOutgoingTransfersProvider{
    "pendingOutgoingTransfersProvider",
    [](vx::Ref& ref) { return makeList(ref, TransferListNotifier::Kind::Outgoing); }};
const vx::NotifierProvider<TransferListNotifier> transfersListProvider{
    "transfersListProvider", [](vx::Ref& ref) { return makeList(ref, TransferListNotifier::Kind::All); }};

const vx::FutureProvider<int> pendingTransferCountProvider{
    "pendingTransferCountProvider", [](vx::Ref& ref) -> QCoro::Task<int> {
        const auto repository = ref.watch(transferRepositoryProvider);
        followLocalTransfers(ref, pendingTransferCountProvider);
        // The session's company and warehouse, not the whole state: its loading flags change nothing here.
        const std::optional<Company> company = ref.watch(currentCompanyProvider);
        const std::optional<QString> warehouseId = ref.watch(selectedWarehouseIdProvider);
        // The watches above have already run, so choosing a company or warehouse later computes
        // the count again.
        if (!company || !warehouseId) return noCount();
        return repository->countPendingIncoming(company->id(), *warehouseId);
    }};

}  // namespace velkaro
