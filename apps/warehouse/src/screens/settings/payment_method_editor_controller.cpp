/*
 * Holds the draft of one payment method and carries it through save and delete. attached() waits
 * for the listed method and takeMethod() copies it into the draft; a new method starts from the
 * defaults. save() first uploads a picked picture, if there is one, and then calls write(), which
 * hands the draft to the notifier. m_busy stays set for the whole chain, and each way out has to
 * clear it, or save() and confirmDelete() would stay shut.
 */
#include "screens/settings/payment_method_editor_controller.h"

#include "common/error_text.h"
#include "providers/auth_provider.h"
#include "providers/payment_methods_provider.h"
#include "screens/common/picked_photos.h"
#include "utils/snack_bar.h"

#include <exception>

namespace velkaro::settings {

namespace {

// The outcome of an upload; url counts only when failure is unset.
struct Upload {
    QString url;
    std::optional<QString> failure;
};

// The uploader and the path are taken by value, since the coroutine can outlive the call that
// starts it and references could dangle after a suspension. A thrown error comes back in failure,
// so the callback in save() handles both outcomes.
QCoro::Task<Upload> uploadPicture(inventory::PhotoUploader upload, QString path) {
    try {
        QString url = co_await upload(path);
        co_return Upload{std::move(url), std::nullopt};
    } catch (const std::exception& e) {
        co_return Upload{QString(), errorText(e)};
    }
}

// The error of a failed write, or none.
QCoro::Task<std::optional<QString>> checked(QCoro::Task<> write) {
    try {
        co_await std::move(write);
    } catch (const std::exception& e) {
        co_return errorText(e);
    }
    co_return std::nullopt;
}

}  // namespace

PaymentMethodEditorController::PaymentMethodEditorController(QObject* parent) : ScreenController(parent) {}

PaymentMethodEditorController::~PaymentMethodEditorController() = default;

void PaymentMethodEditorController::setMethodId(const QString& id) {
    if (m_methodId == id) return;
    m_methodId = id;
    emit changed();
}

void PaymentMethodEditorController::attached(vx::ProviderContainer* container) {
    // Without an id no subscription is made, so an id set after this point loads nothing.
    if (m_methodId.isEmpty()) return;
    // The list is loaded when the sheet opens from it; a sheet opened on its own waits for it once.
    m_subscriptions.push_back(container->listen(
        paymentMethodsProvider,
        [this](const PaymentMethodsState& state) {
            // Once m_method is set, later list changes are ignored; otherwise they would overwrite
            // what the user has typed.
            if (m_method || state.kind() != PaymentMethodsState::Kind::Data) return;
            for (const PaymentMethod& method : state.value())
                if (method.id() == m_methodId) takeMethod(method);
        },
        true));
}

void PaymentMethodEditorController::takeMethod(const PaymentMethod& method) {
    m_method = method;
    m_name = method.name();
    m_active = method.isActive();
    m_storedUrl = method.qrImageUrl();
    emit changed();
}

QString PaymentMethodEditorController::title() const {
    return isNew() ? QStringLiteral("Добавить способ оплаты") : QStringLiteral("Изменить способ оплаты");
}

void PaymentMethodEditorController::setName(const QString& name) {
    if (m_name == name) return;
    m_name = name;
    emit changed();
}

void PaymentMethodEditorController::setActive(bool active) {
    if (m_active == active) return;
    m_active = active;
    emit changed();
}

QUrl PaymentMethodEditorController::imageSource() const {
    if (m_picked) return QUrl::fromLocalFile(*m_picked);
    if (m_storedUrl && !m_storedUrl->isEmpty()) return photoSource(*m_storedUrl);
    return {};
}

void PaymentMethodEditorController::setBusy(bool busy) {
    if (m_busy == busy) return;
    m_busy = busy;
    emit changed();
}

void PaymentMethodEditorController::galleryPicked(const QUrl& file) {
    if (!file.isLocalFile()) return;  // nothing chosen
    // Quality 80, no size limit: the QR code must stay readable.
    const PickedPhoto photo = reencodePickedPhoto(file.toLocalFile(), PhotoLimits{0, 0, 80});
    // A picture that cannot be re-encoded leaves an earlier pick as it was.
    if (!photo.error.isEmpty()) {
        galleryFailed(photo.error);
        return;
    }
    m_picked = photo.path;
    emit changed();
}

void PaymentMethodEditorController::galleryFailed(const QString& error) {
    showErrorSnackBar(m_container, QStringLiteral("Ошибка выбора фото: ") + error);
}

void PaymentMethodEditorController::removePhoto() {
    // Nothing is deleted from the storage; the method only loses its picture on save.
    m_picked.reset();
    // Both have to go: dropping the pick alone would bring the stored picture back in
    // imageSource() and in the save.
    m_storedUrl.reset();
    emit changed();
}

void PaymentMethodEditorController::save() {
    if (!m_container || m_busy) return;
    if (m_name.trimmed().isEmpty()) {
        showErrorSnackBar(m_container, QStringLiteral("Введите название способа оплаты"));
        return;
    }
    if (!m_container->read(currentCompanyProvider)) return;
    setBusy(true);
    // Without a new pick the stored URL is written back unchanged, or none at all after
    // removePhoto().
    if (!m_picked) {
        write(m_storedUrl);
        return;
    }
    inventory::PhotoUploader upload;
    // Reading the provider can throw, and by now m_busy is set; saveFailed() clears it.
    try {
        upload = m_container->read(paymentMethodPhotoUploaderProvider);
    } catch (const std::exception& e) {
        saveFailed(errorText(e));
        return;
    }
    // A failed upload ends the save before the method is written. m_picked is kept, so the next
    // save uploads it again.
    tasks().run(uploadPicture(std::move(upload), *m_picked), [this](Upload uploaded) {
        if (uploaded.failure)
            saveFailed(*uploaded.failure);
        else
            write(uploaded.url);
    });
}

void PaymentMethodEditorController::write(std::optional<QString> qrUrl) {
    // Read again, since the company may have changed or gone while the upload ran.
    const std::optional<Company> company = m_container->read(currentCompanyProvider);
    if (!company) {
        setBusy(false);
        return;
    }
    std::optional<QString> id;
    if (m_method) id = m_method->id();
    QCoro::Task<> save = m_container->notifier(paymentMethodsProvider)
                             ->saveMethod(company->id(), id, m_active, m_name.trimmed(), std::move(qrUrl));
    tasks().run(checked(std::move(save)), [this](std::optional<QString> error) {
        if (error) {
            saveFailed(*error);
            return;
        }
        setBusy(false);
        emit finished();
    });
}

void PaymentMethodEditorController::saveFailed(const QString& error) {
    setBusy(false);
    showErrorSnackBar(m_container, QStringLiteral("Ошибка сохранения: ") + error);
}

QString PaymentMethodEditorController::deleteQuestion() const {
    // Names the method as it was loaded, not the edited text in m_name.
    return QStringLiteral("Вы уверены, что хотите удалить «%1»?").arg(m_method ? m_method->name() : QString());
}

void PaymentMethodEditorController::confirmDelete() {
    if (!m_container || !m_method || m_busy) return;
    setBusy(true);
    QCoro::Task<> remove = m_container->notifier(paymentMethodsProvider)->deleteMethod(m_method->id());
    tasks().run(checked(std::move(remove)), [this](std::optional<QString> error) {
        // Cleared before the outcome is looked at, so a failed delete can be tried again.
        setBusy(false);
        if (error) {
            // The sheet stays open with the method.
            showErrorSnackBar(m_container, QStringLiteral("Ошибка: ") + *error);
            return;
        }
        emit finished();
    });
}

}  // namespace velkaro::settings
