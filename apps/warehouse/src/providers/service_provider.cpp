/*
 * Loads a company's services into one state and loads them again after a stored write or a change
 * notice from the backend. Construction starts the first load and then subscribes; destruction
 * clears a shared flag and closes the subscription, so that coroutines still waiting leave the
 * destroyed notifier alone. A failed read shows in the state, while a failed write is logged and
 * reported through the return value.
 */
#include "providers/service_provider.h"

#include "common/error_text.h"
#include "data/storage/supabase_storage_helper.h"
#include "providers/auth_provider.h"
#include "providers/service_repository_provider.h"

#include <exception>

namespace velkaro {

namespace {

void logWriteFailure(const char* what, const QString& error) {
    qCWarning(lcServices).noquote() << QStringLiteral("ServiceListNotifier %1 error: ").arg(QLatin1String(what)) + error;
}

}  // namespace

// Loading and subscribing use m_tasks, m_alive and m_subscription, so they run in the body, where
// all members are already built.
ServiceListNotifier::ServiceListNotifier(std::shared_ptr<ServiceRepository> repository,
                                         std::optional<QString> companyId, TableChangeSource changes)
    : vx::Notifier<ServiceListState>(ServiceListState::loading()),
      m_repository(std::move(repository)),
      m_companyId(std::move(companyId)) {
    loadInBackground();
    _setupRealtimeSubscription(changes);
}

// A waiting coroutine holds its own share of the flag and can read it after this object is gone.
ServiceListNotifier::~ServiceListNotifier() {
    *m_alive = false;
    // The delivery callback captures `this`, so the subscription is closed while the object is
    // still whole.
    m_subscription.close();
}

void ServiceListNotifier::_setupRealtimeSubscription(const TableChangeSource& changes) {
    if (!m_companyId || !changes) return;
    try {
        // A delivery only says that the table changed; the list is read again through the repository.
        m_subscription = changes(
            *m_companyId, QStringLiteral("services"), std::nullopt, [this] { loadInBackground(); },
            [](const QString& error) {
                qCWarning(lcServices).noquote() << "ServiceListNotifier realtime error: " + error;
            });
    } catch (const std::exception& e) {
        // A source that throws is only logged; the notifier then lives from its own loads.
        qCWarning(lcServices).noquote() << "ServiceListNotifier realtime error: " << e.what();
    }
}

// The constructor and the delivery callback cannot await, so the task is handed to the runner.
void ServiceListNotifier::loadInBackground() {
    m_tasks.run(load());
}

QCoro::Task<> ServiceListNotifier::load() {
    if (!m_companyId) {
        setState(ServiceListState::data({}));
        co_return;
    }
    setState(ServiceListState::loading());
    // Everything needed after the wait is copied to locals first, since the members may be gone by
    // then.
    const std::shared_ptr<bool> alive = m_alive;
    const auto repository = m_repository;  // outlives the notifier while the read runs
    const QString companyId = *m_companyId;
    // Carries the error text out of the handler, so that the state is set below only if the
    // notifier still lives.
    std::optional<QString> failure;
    try {
        QList<Service> list = co_await repository->getServices(companyId);
        if (!*alive) co_return;  // disposed meanwhile: the answer is dropped
        setState(ServiceListState::data(std::move(list)));
        co_return;
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    if (*alive) setState(ServiceListState::error(*failure));
}

QCoro::Task<std::optional<Service>> ServiceListNotifier::create(QString name, std::optional<QString> category,
                                                                std::optional<QString> description,
                                                                std::optional<QString> imageUrl, double price) {
    // No write is tried without a company, and nothing is logged.
    if (!m_companyId) co_return std::nullopt;
    const std::shared_ptr<bool> alive = m_alive;
    const auto repository = m_repository;
    std::optional<Service> created;
    try {
        created = co_await repository->createService(*m_companyId, std::move(name), std::move(category),
                                                     std::move(description), std::move(imageUrl), price);
    } catch (const std::exception& e) {
        logWriteFailure("create", errorText(e));
        co_return std::nullopt;
    }
    // The service is already stored at this point. If the notifier is gone, only the reload is
    // skipped and the service is still returned; a reload that fails shows as the error state, not
    // as a failed creation.
    if (*alive) co_await load();
    co_return created;
}

QCoro::Task<bool> ServiceListNotifier::update(QString serviceId, QString name, std::optional<QString> category,
                                              std::optional<QString> description, double price,
                                              std::optional<QString> imageUrl, bool clearPhoto) {
    const std::shared_ptr<bool> alive = m_alive;
    const auto repository = m_repository;
    try {
        co_await repository->updateService(std::move(serviceId), std::move(name), std::move(category),
                                           std::move(description), price, std::move(imageUrl), clearPhoto);
    } catch (const std::exception& e) {
        logWriteFailure("update", errorText(e));
        co_return false;
    }
    // The result tells of the write alone: it is true even if this reload ends in the error state.
    if (*alive) co_await load();
    co_return true;
}

namespace {

// The change source, or none when it cannot be made (no backend client): the list then only loads.
TableChangeSource serviceChangeSource(vx::Ref& ref) {
    try {
        // Read, not watched, so a new change source does not by itself rebuild the notifier.
        return ref.read(tableChangeSourceProvider);
    } catch (const std::exception& e) {
        qCDebug(lcServices).noquote() << "ServiceListNotifier subscription setup error: " << e.what();
        return {};
    }
}

}  // namespace

const vx::NotifierProvider<ServiceListNotifier> serviceListProvider{
    "serviceList",
    [](vx::Ref& ref) {
        // The company is the one value watched here. When it changes, the old notifier goes with
        // its subscription and a new one loads for the new id.
        const std::optional<Company> company = ref.watch(currentCompanyProvider);
        std::optional<QString> companyId;
        if (company) companyId = company->id();
        // Without a company the source stays empty, so no attempt is made to reach the backend
        // client for it.
        return std::make_unique<ServiceListNotifier>(ref.read(serviceRepositoryProvider), companyId,
                                                     companyId ? serviceChangeSource(ref) : TableChangeSource{});
    },
    true};

const vx::Provider<inventory::PhotoUploader> servicePhotoUploaderProvider{
    "servicePhotoUploader", [](vx::Ref& ref) -> inventory::PhotoUploader {
        // Watching the client gives a newly bound function when the client is replaced; the
        // captured pointer does not own it.
        SupabaseClient* client = ref.watch(supabaseClientProvider);
        return [client](QString path) { return SupabaseStorageHelper::uploadImage(std::move(path), client); };
    }};

}  // namespace velkaro
