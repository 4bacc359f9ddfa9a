/*
 * Holds the edited fields of one service and saves them as a new or an updated record. save()
 * checks the input, raises the busy flag and, for a freshly picked photo, uploads it first;
 * write() then hands the fields to the service list, and saved() ends the run. The slow steps go
 * through tasks() and come back as callbacks. A failed upload or save shows a message and clears
 * the flag, leaving the fields as they were for another try.
 */
#include "screens/services/edit_service_controller.h"

#include "common/error_text.h"
#include "common/number_input.h"
#include "data/service_repository.h"
#include "providers/currency_provider.h"
#include "providers/service_provider.h"
#include "screens/common/picked_photos.h"
#include "utils/snack_bar.h"

#include <exception>

namespace velkaro::services {

namespace {

// The outcome of an upload as a plain value: when failure is set, the url is empty and must not be
// used.
struct Upload {
    QString url;
    std::optional<QString> failure;  // why the upload failed
};

// Turns a std::exception into a value, so one callback handles both outcomes. The parameters are
// taken by value because the coroutine may outlive the caller's own variables.
QCoro::Task<Upload> uploadPhoto(inventory::PhotoUploader upload, QString path) {
    try {
        // Named first: this compiler mishandles an awaited temporary inside an aggregate.
        QString url = co_await upload(path);
        co_return Upload{std::move(url), std::nullopt};
    } catch (const std::exception& e) {
        QString reason = errorText(e);
        // The longer prefix goes first; removing the shorter one first would leave "Exception: "
        // behind. "Exception: Supabase upload error: timeout" becomes "timeout".
        reason.remove(QStringLiteral("Exception: Supabase upload error: "));
        reason.remove(QStringLiteral("Supabase upload error: "));
        co_return Upload{QString(), reason};
    }
}

std::optional<QString> trimmedOrNone(const QString& text) {
    return json::nonEmpty(text.trimmed());
}

}  // namespace

EditServiceController::EditServiceController(vx::ProviderContainer* container, std::optional<Service> service,
                                             QObject* parent)
    : ScreenController(parent), m_service(std::move(service)) {
    if (m_service) {
        m_name = m_service->name();
        m_price = numberFieldText(m_service->price());
        m_category = m_service->category().value_or(QString());
        m_description = m_service->description().value_or(QString());
        m_photo = m_service->imageUrl();
    }
    attach(container);
}

QString EditServiceController::title() const {
    return m_service ? QStringLiteral("Редактировать услугу") : QStringLiteral("Новая услуга");
}

QString EditServiceController::priceLabel() const {
    // The number is kept in som, so the label names som whatever currency the screen shows.
    return QStringLiteral("Цена * (%1)").arg(currencySymbol(AppCurrency::kgs));
}

bool EditServiceController::hasPhoto() const {
    // An empty address stored with the service counts as no photo.
    return !m_photoRemoved && m_photo && !m_photo->isEmpty();
}

QUrl EditServiceController::photoSource() const {
    // Also guards the dereference below, as m_photo may hold nothing.
    if (!hasPhoto()) return {};
    return velkaro::photoSource(*m_photo);
}

void EditServiceController::setBusy(bool busy) {
    if (m_busy == busy) return;
    m_busy = busy;
    emit changed();
}

void EditServiceController::chooseCamera() {
    showErrorSnackBar(m_container, QStringLiteral("Камера не поддерживается на ПК (Windows)"));
}

void EditServiceController::galleryPicked(const QUrl& file) {
    if (!file.isLocalFile()) return;  // a cancelled pick
    const PickedPhoto photo = reencodePickedPhoto(file.toLocalFile());
    // A file that can't be re-encoded leaves the earlier photo and the removal flag untouched.
    if (!photo.error.isEmpty()) {
        galleryFailed(photo.error);
        return;
    }
    m_photo = photo.path;
    // Picking a new photo takes back an earlier removal, which would otherwise keep hasPhoto()
    // false.
    m_photoRemoved = false;
    emit changed();
}

void EditServiceController::galleryFailed(const QString& error) {
    showErrorSnackBar(m_container, QStringLiteral("Ошибка выбора фото: ") + error);
}

void EditServiceController::removePhoto() {
    m_photo.reset();
    // The flag goes to update() beside the address, because a missing address is also what a
    // service that never had a photo sends.
    m_photoRemoved = true;
    emit changed();
}

void EditServiceController::save() {
    if (m_busy || !m_container) return;
    if (m_name.trimmed().isEmpty() || m_price.trimmed().isEmpty()) return;
    // A price that is not a number is refused, not stored as 0.
    const NumberReading price = readNumber(m_price, NumberKind::money);
    if (!price.ok()) {
        showErrorSnackBar(m_container, QStringLiteral("Цена: ") + numberError(price, NumberKind::money).toLower());
        return;
    }
    // Raised only after the checks above, whose early returns don't clear it. From here on, each
    // way out has to lower it again or save() stays blocked.
    setBusy(true);
    // Only a file picked here is read from disk and uploaded; a web address is kept as it is.
    if (hasPhoto() && !velkaro::isWebAddress(*m_photo) && velkaro::isPickedPhoto(*m_photo)) {
        inventory::PhotoUploader upload;
        try {
            // Reading the provider can throw; catching it here lets uploadFailed() clear the busy
            // flag.
            upload = m_container->read(servicePhotoUploaderProvider);
        } catch (const std::exception& e) {
            uploadFailed(errorText(e));
            return;
        }
        // The price is captured as it was checked, so typing during the upload doesn't change it.
        // The name, category and description are read in write(), after the upload has ended.
        tasks().run(uploadPhoto(std::move(upload), *m_photo), [this, value = price.value](Upload uploaded) {
            if (uploaded.failure)
                uploadFailed(*uploaded.failure);
            else
                write(uploaded.url, value);
        });
        return;
    }
    // An unchanged web address is sent again as it is. No photo, or a value that is neither a web
    // address nor a picked file, is sent as none.
    write(hasPhoto() && velkaro::isWebAddress(*m_photo) ? m_photo : std::nullopt, price.value);
}

// Ends the save before anything is written; the picked photo stays in m_photo, so the next save()
// uploads it again.
void EditServiceController::uploadFailed(QString reason) {
    showErrorSnackBar(m_container, QStringLiteral("Ошибка загрузки фото: ") + reason);
    setBusy(false);
}

// Expects save() to have checked the container, name and price and raised the busy flag; saved()
// lowers it when the list answers.
void EditServiceController::write(std::optional<QString> photoUrl, double price) {
    ServiceListNotifier* list = m_container->notifier(serviceListProvider);
    const QString name = m_name.trimmed();
    const std::optional<QString> category = trimmedOrNone(m_category);
    const std::optional<QString> description = trimmedOrNone(m_description);
    // The removal flag is passed only for an update, as a new service has no stored photo to
    // remove.
    if (!m_service) {
        // create() answers with a service or none and update() with a bool; both are reduced to
        // one yes or no for saved().
        tasks().run(list->create(name, category, description, photoUrl, price),
                    [this](std::optional<Service> created) { saved(created.has_value()); });
        return;
    }
    tasks().run(list->update(m_service->id(), name, category, description, price, photoUrl, m_photoRemoved),
                [this](bool ok) { saved(ok); });
}

void EditServiceController::saved(bool ok) {
    // Lowered before finished is emitted, so listeners that close the editor find it idle.
    setBusy(false);
    if (ok) {
        emit finished(true);
        return;
    }
    showErrorSnackBar(m_container, QStringLiteral("Ошибка сохранения"));
}

}  // namespace velkaro::services
