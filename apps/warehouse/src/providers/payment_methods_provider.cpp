/*
 * Holds a company's payment methods as one loading, data or error state and passes writes to the
 * repository. A save reads the whole list again, while a status toggle or a delete waits for the
 * local write and then edits a copy of the loaded list. The coroutines can outlive the notifier,
 * so each takes what it needs before it first suspends and checks that the notifier still exists
 * before touching its state.
 */
#include "providers/payment_methods_provider.h"
#include "providers/payment_methods_repository_provider.h"

#include "app/error_hooks.h"
#include "common/error_text.h"
#include "models/receipt.h"
#include "providers/session_company_id.h"
#include "data/storage/supabase_storage_helper.h"
#include "data/backend/supabase.h"

#include <QPointer>

namespace velkaro {

PaymentMethodsNotifier::PaymentMethodsNotifier(std::shared_ptr<PaymentMethodsRepository> repository)
    : vx::Notifier<PaymentMethodsState>(PaymentMethodsState::loading()),
      m_repository(std::move(repository)) {}

QCoro::Task<> PaymentMethodsNotifier::loadMethods(QString companyId) {
    setState(PaymentMethodsState::loading());
    // A rebuild of the provider can destroy the notifier while the read is suspended. The guarded
    // pointer is null then, and the shared copy keeps the repository alive until the read ends.
    QPointer<PaymentMethodsNotifier> self(this);
    const std::shared_ptr<PaymentMethodsRepository> repository = m_repository;
    std::optional<PaymentMethodsState> next;
    try {
        next = PaymentMethodsState::data(co_await repository->listMethods(companyId));
    } catch (const std::exception& e) {
        qCWarning(lcPaymentMethods).noquote() << "PaymentMethodsNotifier loadMethods error:" << errorText(e);
        next = PaymentMethodsState::error(errorText(e));
    }
    if (self) setState(std::move(*next));
}

QCoro::Task<> PaymentMethodsNotifier::saveMethod(QString companyId, std::optional<QString> methodId,
                                                 bool isActive, QString name,
                                                 std::optional<QString> qrImageUrl) {
    QPointer<PaymentMethodsNotifier> self(this);
    const std::shared_ptr<PaymentMethodsRepository> repository = m_repository;
    // A write error leaves through the co_await, so the reload below is not reached and the old
    // list stays.
    if (methodId)
        co_await repository->updateMethod(*methodId, name, isActive, qrImageUrl);
    else
        co_await repository->createMethod(companyId, name, isActive, qrImageUrl);
    // loadMethods turns its own errors into the error state, so a failed reload does not look like
    // a failed save.
    if (self) spawn(loadMethods(companyId));
}

QCoro::Task<> PaymentMethodsNotifier::toggleStatus(QString methodId, bool isActive) {
    QPointer<PaymentMethodsNotifier> self(this);
    const std::shared_ptr<PaymentMethodsRepository> repository = m_repository;
    co_await repository->setActive(methodId, isActive);
    // `self` is tested first because state() belongs to the notifier. The state is read after the
    // write, so the edit applies to the list as it is now and not as it was before the wait.
    if (!self || state().kind() != PaymentMethodsState::Kind::Data) co_return;
    QList<PaymentMethod> methods = state().value();
    for (PaymentMethod& method : methods)
        if (method.id() == methodId) method = method.withActive(isActive);
    setState(PaymentMethodsState::data(std::move(methods)));
}

QCoro::Task<> PaymentMethodsNotifier::deleteMethod(QString methodId) {
    QPointer<PaymentMethodsNotifier> self(this);
    const std::shared_ptr<PaymentMethodsRepository> repository = m_repository;
    co_await repository->deleteMethod(methodId);
    if (!self || state().kind() != PaymentMethodsState::Kind::Data) co_return;
    QList<PaymentMethod> methods = state().value();
    methods.removeIf([&](const PaymentMethod& method) { return method.id() == methodId; });
    setState(PaymentMethodsState::data(std::move(methods)));
}

void PaymentMethodsNotifier::setEmpty() {
    setState(PaymentMethodsState::data({}));
}

const vx::NotifierProvider<PaymentMethodsNotifier> paymentMethodsProvider{
    "paymentMethodsProvider", [](vx::Ref& ref) {
        auto notifier = std::make_unique<PaymentMethodsNotifier>(ref.watch(paymentMethodsRepositoryProvider));
        // Without a company no load would end the initial loading state, so the empty list is set
        // directly.
        if (const std::optional<QString> companyId = companyIdRebuildingOnChange(ref))
            spawn(notifier->loadMethods(*companyId));
        else
            notifier->setEmpty();
        return notifier;
    }};

const vx::Provider<inventory::PhotoUploader> paymentMethodPhotoUploaderProvider{
    "paymentMethodPhotoUploader", [](vx::Ref& ref) -> inventory::PhotoUploader {
        SupabaseClient* client = ref.watch(supabaseClientProvider);
        return [client](QString path) { return SupabaseStorageHelper::uploadImage(std::move(path), client); };
    }};

QList<PaymentMethod> paymentMethodsInUse(const PaymentMethodsState& state) {
    if (state.kind() != PaymentMethodsState::Kind::Data) return builtInPaymentMethods();
    QList<PaymentMethod> active;
    // Of three loaded methods with the second inactive, the first and third are returned. A loaded
    // list with none active gives an empty list, not the built-in methods.
    for (const PaymentMethod& method : state.value())
        if (method.isActive()) active.append(method);
    return active;
}

}  // namespace velkaro
