/*
 * Keeps the signed-in company's client list current from realtime snapshots of its clients table
 * and writes each readable snapshot to the local cache. Every cached snapshot goes with a queue
 * mark taken before it, so the order is fixed: mark, snapshot, next mark, cache. Creating and
 * updating go through the repository and do not edit the list here; it changes when a later
 * snapshot arrives.
 */
#include "providers/client_provider.h"

#include "app/error_hooks.h"
#include "common/error_text.h"
#include "data/realtime/supabase_realtime_service.h"
#include "providers/auth_provider.h"
#include "providers/client_repository_provider.h"

#include <QJsonObject>

#include <exception>
#include <stdexcept>

namespace velkaro {

namespace {

// The mark for the snapshot after this one is taken first, then this one is cached with the mark
// taken before it was read.
QCoro::Task<> cacheSnapshot(std::shared_ptr<ClientRepository> repository, QJsonArray rows, QueueMark asked,
                            std::shared_ptr<QueueMark> next) {
    // The new mark is held back until the rows are cached. If either call throws, the earlier mark
    // stays in place for the next snapshot.
    QueueMark now = co_await repository->queueMark();
    co_await repository->cacheRows(std::move(rows), std::move(asked));
    *next = std::move(now);
}

// Writes through a shared pointer, so the target still exists if the notifier is gone when the
// mark arrives.
QCoro::Task<> takeMark(std::shared_ptr<ClientRepository> repository, std::shared_ptr<QueueMark> into) {
    *into = co_await repository->queueMark();
}

}  // namespace

ClientListNotifier::ClientListNotifier(std::shared_ptr<ClientRepository> repository,
                                       std::optional<QString> companyId, vx::ProviderContainer* container)
    : vx::Notifier<ClientListState>(ClientListState::loading()),
      m_repository(std::move(repository)),
      m_companyId(std::move(companyId)) {
    // Before the first snapshot is asked for.
    if (m_repository && m_companyId) m_tasks.run(takeMark(m_repository, m_asked));
    // Must follow takeMark, since the subscription is what brings in snapshots.
    _setupRealtimeSubscription(container);
}

// The callback captures this, so the subscription is closed before any member is destroyed.
ClientListNotifier::~ClientListNotifier() {
    m_subscription.close();
}

// With no company there is no table to follow; an empty data state is set so that screens do not
// wait in loading.
void ClientListNotifier::_setupRealtimeSubscription(vx::ProviderContainer* container) {
    if (!m_companyId) {
        setState(ClientListState::data({}));
        return;
    }
    m_subscription = container->listen(
        realtimeTableProvider(TableKey{*m_companyId, QStringLiteral("clients"), {}}),
        [this](const vx::AsyncValue<QJsonArray>& rows) {
            // An error carries the last known clients along, and a loading event is ignored, so
            // the list does not vanish during a reconnect.
            if (rows.hasError())
                setState(ClientListState::error(rows.errorMessage(), state().valueOrNull()));
            else if (!rows.isLoading() && rows.hasValue())
                applySnapshot(rows.value());
        },
        true);
}

// A snapshot is taken whole or not at all: with 50 rows and one unreadable, none of the 50 is
// shown or cached.
void ClientListNotifier::applySnapshot(const QJsonArray& rows) {
    QList<Client> clients;
    clients.reserve(rows.size());
    try {
        for (const QJsonValue row : rows) {
            if (!row.isObject()) throw std::runtime_error("client row is not an object");
            clients << Client::fromJson(row.toObject());
        }
    } catch (...) {
        // The list keeps its previous value; the unreadable row is reported, not shown.
        reportTaskError(std::current_exception());
        return;
    }
    setState(ClientListState::data(std::move(clients)));
    // Caches the raw rows, not the parsed clients. The first mark is copied now, as the one
    // belonging to this snapshot; the pointer receives the mark for the next.
    if (m_repository) m_tasks.run(cacheSnapshot(m_repository, rows, *m_asked, m_asked));
}

// An empty result means either that no company is signed in or that the write failed.
QCoro::Task<std::optional<Client>> ClientListNotifier::create(ClientValues values) {
    if (!m_companyId) co_return std::nullopt;
    try {
        const auto repository = m_repository;  // outlives the notifier while the write runs
        co_return co_await repository->createClient(*m_companyId, std::move(values));
    } catch (const std::exception&) {
    }
    co_return std::nullopt;
}

// Needs no company check, as the client is addressed by its own id. A failure comes back as false,
// not as an exception.
QCoro::Task<bool> ClientListNotifier::update(QString clientId, ClientValues values) {
    try {
        const auto repository = m_repository;
        co_await repository->updateClient(std::move(clientId), std::move(values));
        co_return true;
    } catch (const std::exception&) {
    }
    co_return false;
}

// A notifier serves one company for its whole life, so the company is watched and a switch builds
// a new one.
const vx::NotifierProvider<ClientListNotifier> clientListProvider{
    "clientList", [](vx::Ref& ref) {
        const std::optional<Company> company = ref.watch(currentCompanyProvider);
        std::optional<QString> companyId;
        if (company) companyId = company->id();
        return std::make_unique<ClientListNotifier>(ref.read(clientRepositoryProvider), companyId,
                                                    &ref.container());
    }};

namespace {

// A separate coroutine taking its arguments by value, so the repository and the id live in its
// frame while it is suspended; the builder's reference parameters might not.
QCoro::Task<QList<QVariantMap>> readClientSales(std::shared_ptr<ClientRepository> repository, QString clientId) {
    co_return co_await repository->getClientSales(std::move(clientId));
}

}  // namespace

const vx::Family<vx::FutureProvider<QList<QVariantMap>>, QString> clientSalesProvider{
    "clientSales",
    [](vx::Ref& ref, const QString& clientId) {
        return readClientSales(ref.watch(clientRepositoryProvider), clientId);
    },
    true};

// Any type other than the two named, an empty one included, is labelled as retail.
QString clientTypeLabel(const QString& type) {
    if (type == QLatin1String("vip")) return QStringLiteral("VIP");
    if (type == QLatin1String("wholesale")) return QStringLiteral("Оптовый");
    return QStringLiteral("Розничный");
}

// The caller must pass the search text in lower case, since only the client's side is lowered:
// "iv" finds "Ivan", "Iv" does not.
bool clientMatchesSearch(const Client& client, const QString& search) {
    if (search.isEmpty()) return true;
    if (client.name().toLower().contains(search)) return true;
    // A client without a phone can match by name only.
    return client.phone() && client.phone()->toLower().contains(search);
}

}  // namespace velkaro
