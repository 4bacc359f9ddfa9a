/*
 * Edits one product's storefront page and previews how it will look. The free coroutines do the
 * repository work, catch its errors and return a result; callbacks on the controller then update
 * the members, show a snack bar and emit the signals. A picked photo goes from pickAndUpload
 * through uploadPhoto to uploaded, which stores it at once, while the offered flag and the
 * description wait for save(). m_product stays as it was when the editor opened, and edits live in
 * m_offered, m_description, m_mainPhoto and m_extras.
 */
#include "screens/delivery/trivo_product_editor_controller.h"

#include "common/error_text.h"
#include "common/ids.h"
#include "data/inventory_repository.h"
#include "models/record_json.h"
#include "providers/inventory_repository_provider.h"
#include "providers/product_photo_provider.h"
#include "screens/common/picked_photos.h"
#include "screens/delivery/trivo_catalog_model.h"
#include "utils/snack_bar.h"

#include <QDateTime>
#include <QLoggingCategory>

#include <exception>
#include <memory>

namespace velkaro::delivery {

Q_LOGGING_CATEGORY(lcTrivoEditor, "velkaro.delivery.product_editor")

namespace {

using Repository = std::shared_ptr<InventoryRepository>;
using Images = QList<InventoryRepository::ProductImage>;

// The storefront's photos: JPEG, quality 85, at most 1200 wide, any height.
constexpr PhotoLimits kStorefrontPhoto{1200, 0, 85};

struct Upload {
    QString url;
    std::optional<QString> failure;
};

// The uploader and the path are held in the coroutine's frame, so they last until the upload ends,
// even after pickAndUpload has returned.
QCoro::Task<Upload> uploadPhoto(inventory::PhotoUploader upload, QString path) {
    try {
        // Named first: GCC 12 mis-builds an aggregate holding a co_await when the awaited task
        // finishes without suspending.
        QString url = co_await upload(path);
        co_return Upload{std::move(url), std::nullopt};
    } catch (const std::exception& e) {
        co_return Upload{QString(), errorText(e)};
    }
}

// A local write, its queue row with it; the error text when it failed.
struct Written {
    std::optional<QString> failure;
    std::optional<Images> images;  // the extra photos read again after the write, when it asks for them
};

QCoro::Task<Written> storeMainPhoto(Repository repository, QString productId, QString url) {
    Written out;
    try {
        co_await repository->setProductPhoto(productId, url);
    } catch (const std::exception& e) {
        out.failure = errorText(e);
    }
    co_return out;
}

// Logs a failure and throws it on, so that the callers decide what it means: storeExtraPhoto,
// removeExtraPhoto and loadImages swallow it and return no list.
QCoro::Task<Images> readImages(Repository repository, QString productId) {
    try {
        Images images = co_await repository->productImages(productId);
        co_return images;
    } catch (const std::exception& e) {
        // The list stays as it was.
        qCDebug(lcTrivoEditor).noquote() << QStringLiteral("Load extra images: ") + errorText(e);
        throw;
    }
}

// The two steps are tried apart. If the insert fails, failure is set and nothing is read; if only
// the reading afterwards fails, the photo is stored all the same, so the result is a success
// without images and the controller keeps its list.
QCoro::Task<Written> storeExtraPhoto(Repository repository, InventoryRepository::ProductImage image) {
    Written out;
    try {
        co_await repository->addProductImage(image);
    } catch (const std::exception& e) {
        out.failure = errorText(e);
        co_return out;
    }
    try {
        out.images = co_await readImages(repository, image.productId);
    } catch (const std::exception&) {
    }
    co_return out;
}

QCoro::Task<Written> removeExtraPhoto(Repository repository, QString imageId, QString productId) {
    Written out;
    try {
        co_await repository->deleteProductImage(imageId);
    } catch (const std::exception& e) {
        out.failure = errorText(e);
        co_return out;
    }
    try {
        out.images = co_await readImages(repository, productId);
    } catch (const std::exception&) {
    }
    co_return out;
}

// None means the read failed and the shown list is kept; an empty list means the product has no
// extra photos and clears it.
QCoro::Task<std::optional<Images>> loadImages(Repository repository, QString productId) {
    try {
        Images images = co_await readImages(repository, productId);
        co_return images;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

// The values are copied when the save starts, so edits made while it runs do not reach this write.
QCoro::Task<Written> storeStorefront(Repository repository, QString productId, std::optional<QString> description,
                                     bool offered, std::optional<QString> mainPhoto) {
    Written out;
    try {
        co_await repository->saveStorefrontFields(productId, description, offered, mainPhoto);
    } catch (const std::exception& e) {
        out.failure = errorText(e);
    }
    co_return out;
}

// Keeps the repository's order, which matters because previewPhoto falls back to the first entry.
QList<TrivoProductEditorController::ExtraPhoto> extrasOf(const Images& images) {
    QList<TrivoProductEditorController::ExtraPhoto> out;
    for (const InventoryRepository::ProductImage& i : images) out.append({i.id, i.imageUrl, i.sortOrder});
    return out;
}

}  // namespace

TrivoProductEditorController::TrivoProductEditorController(vx::ProviderContainer* container, Product product,
                                                           QObject* parent)
    : ScreenController(parent), m_product(std::move(product)) {
    m_offered = m_product.isPublic();
    // A storefront description wins even when it is an empty string; the general one is taken only
    // when none is set.
    m_description = m_product.b2cDescription().value_or(m_product.description().value_or(QString()));
    m_mainPhoto = m_product.imageUrl();
    // loadExtraImages reads through m_container without checking it, so attach has to come first.
    attach(container);
    loadExtraImages();
}

TrivoProductEditorController::~TrivoProductEditorController() = default;

QString TrivoProductEditorController::codesLine() const {
    const QString dash = QStringLiteral("—");
    return QStringLiteral("SKU: ") + m_product.sku().value_or(dash) + QStringLiteral(" · ") +
           m_product.barcode().value_or(dash);
}

void TrivoProductEditorController::setOffered(bool on) {
    if (on == m_offered) return;
    m_offered = on;
    emit changed();
}

void TrivoProductEditorController::setDescription(const QString& text) {
    if (text == m_description) return;
    m_description = text;
    emit changed();
}

QUrl TrivoProductEditorController::mainPhoto() const {
    return photoSource(m_mainPhoto.value_or(QString()));
}

QVariantList TrivoProductEditorController::extraPhotos() const {
    QVariantList out;
    for (const ExtraPhoto& e : m_extras) out << QVariantMap{{"id", e.id}, {"photo", photoSource(e.imageUrl)}};
    return out;
}

// The selling price, even where a storefront price is set: with 100 and 120 this gives "100 сом"
// and previewPriceText "120 сом".
QString TrivoProductEditorController::priceText() const {
    return trivoAmountText(m_product.sellingPrice());
}

// An empty stored address counts as no main photo; then the first extra is shown, and with no
// extras the URL is empty.
QUrl TrivoProductEditorController::previewPhoto() const {
    if (m_mainPhoto && !m_mainPhoto->isEmpty()) return photoSource(*m_mainPhoto);
    return m_extras.isEmpty() ? QUrl() : photoSource(m_extras.first().imageUrl);
}

QString TrivoProductEditorController::previewDescription() const {
    const QString own = m_description.trimmed();
    return own.isEmpty() ? m_product.description().value_or(QString()) : own;
}

QString TrivoProductEditorController::previewPriceText() const {
    return trivoAmountText(storefrontPrice(m_product));
}

void TrivoProductEditorController::loadExtraImages() {
    tasks().run(loadImages(m_container->read(inventoryRepositoryProvider), m_product.id()),
                [this](std::optional<Images> images) {
                    if (images) m_extras = extrasOf(*images);
                    emit changed();
                    emit extrasLoaded();
                });
}

void TrivoProductEditorController::pickAndUpload(const QUrl& file, bool main) {
    if (!file.isLocalFile() || !m_container) return;  // a cancelled pick
    // Re-encoding runs right here, before the upload task starts. Its failures and those of
    // getting the uploader below leave m_uploads untouched, because nothing has been counted yet.
    const PickedPhoto photo = reencodePickedPhoto(file.toLocalFile(), kStorefrontPhoto);
    if (!photo.error.isEmpty()) {
        uploadFailed(photo.error);
        return;
    }
    inventory::PhotoUploader upload;
    try {
        upload = m_container->read(inventory::productPhotoUploaderProvider);
    } catch (const std::exception& e) {
        uploadFailed(errorText(e));
        return;
    }
    // Counted from here until the local write has ended. Two picks make 2; if one upload fails it
    // drops to 1, and the other brings it to 0 when its row is stored. Success and failure alike
    // take off exactly one.
    ++m_uploads;
    emit changed();
    // Uploads may overlap; each one is stored when it ends, and only while the page is open.
    tasks().run(uploadPhoto(std::move(upload), photo.path), [this, main](Upload result) {
        if (result.failure) {
            --m_uploads;
            uploadFailed(*result.failure);
            return;
        }
        uploaded(main, result.url);
    });
}

void TrivoProductEditorController::uploaded(bool main, const QString& url) {
    const Repository repository = m_container->read(inventoryRepositoryProvider);
    const auto stored = [this](Written written) {
        --m_uploads;
        if (written.images) m_extras = extrasOf(*written.images);
        if (written.failure) {
            uploadFailed(*written.failure);
            return;
        }
        showInfoSnackBarAlways(m_container, QStringLiteral("Фото загружено"));
        emit changed();
        emit uploadEnded(true);
    };
    if (main) {
        // Set before the write, so the preview shows it at once and a save() started meanwhile
        // already carries the new address.
        m_mainPhoto = url;
        emit changed();
        tasks().run(storeMainPhoto(repository, m_product.id(), url), stored);
        return;
    }
    InventoryRepository::ProductImage image;
    image.id = newUuid();
    image.productId = m_product.id();
    image.imageUrl = url;
    // With three extras listed the new one gets 3, so it sorts after 0, 1 and 2.
    image.sortOrder = int(m_extras.size());
    image.createdAt = json::formatDateTime(QDateTime::currentDateTime());
    tasks().run(storeExtraPhoto(repository, image), stored);
}

// Leaves m_uploads alone: a caller that has counted its upload takes it off first, so the changed
// signal goes out with the right number.
void TrivoProductEditorController::uploadFailed(const QString& error) {
    showErrorSnackBar(m_container, QStringLiteral("Ошибка загрузки: ") + error);
    emit changed();
    emit uploadEnded(false);
}

void TrivoProductEditorController::deleteExtra(const QString& id) {
    if (!m_container) return;
    tasks().run(removeExtraPhoto(m_container->read(inventoryRepositoryProvider), id, m_product.id()),
                [this](Written written) {
                    if (written.failure) {
                        showErrorSnackBar(m_container, QStringLiteral("Ошибка удаления: ") + *written.failure);
                        emit deleteEnded(false);
                        return;
                    }
                    if (written.images) m_extras = extrasOf(*written.images);
                    showInfoSnackBarAlways(m_container, QStringLiteral("Фото удалено"));
                    emit changed();
                    emit deleteEnded(true);
                });
}

void TrivoProductEditorController::save() {
    if (m_saving || !m_container) return;
    m_saving = true;
    emit changed();
    const QString trimmed = m_description.trimmed();
    // "  Сок " is passed on as "Сок"; a text of blanks alone is passed on as none.
    const std::optional<QString> description = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    // The main photo held now, even while an upload of a new one is still running.
    tasks().run(storeStorefront(m_container->read(inventoryRepositoryProvider), m_product.id(), description,
                                m_offered, m_mainPhoto),
                [this](Written written) {
                    // Cleared on failure too: the page stays open with its edits and the save can
                    // be repeated.
                    m_saving = false;
                    emit changed();
                    if (written.failure) {
                        showErrorSnackBar(m_container, QStringLiteral("Ошибка: ") + *written.failure);
                        emit saveEnded(false);
                        return;
                    }
                    showInfoSnackBarAlways(m_container, QStringLiteral("Сохранено"));
                    emit saveEnded(true);
                    // Comes last because the catalogue screen answers by scheduling this object's
                    // deletion and reading the products again.
                    emit closeRequested(true);
                });
}

}  // namespace velkaro::delivery
