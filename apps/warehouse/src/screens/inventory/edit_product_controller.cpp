/*
 * Holds the sheet's fields as typed text beside the untouched original product, and turns them
 * into a new product only when saving. save() checks the name and prices, then takes one of two
 * paths: a freshly picked photo is uploaded and the product written with its web address, or the
 * product is written directly. Both end in written(), while a failed upload ends in uploadFailed()
 * with nothing stored. The busy flag covers saving and deleting alike, so the two cannot overlap,
 * and a success invalidates the product list before the sheet is told to close.
 */
#include "screens/inventory/edit_product_controller.h"

#include "common/error_text.h"
#include "common/number_input.h"
#include "data/backend/supabase.h"
#include "data/inventory_repository.h"
#include "data/storage/supabase_storage_helper.h"
#include "providers/inventory_provider.h"
#include "providers/inventory_repository_provider.h"
#include "screens/common/picked_photos.h"
#include "screens/inventory/inventory_format.h"
#include "utils/snack_bar.h"

#include <cmath>
#include <exception>
#include <stdexcept>

namespace velkaro::inventory {

namespace {


// The address counts only when failure is unset.
struct Upload {
    QString url;
    std::optional<QString> failure;  // why the upload failed
};

// The uploader and the path are taken by value, so the coroutine frame owns them while the upload
// is suspended. A thrown error becomes a plain result, which lets the caller decide without a
// handler of its own.
QCoro::Task<Upload> uploadPhoto(PhotoUploader upload, QString path) {
    try {
        // Named first: GCC 12 mis-builds an aggregate holding a co_await when the awaited task
        // finishes without suspending.
        QString url = co_await upload(path);
        co_return Upload{std::move(url), std::nullopt};
    } catch (const std::exception& e) {
        QString reason = errorText(e);
        // The message shown to the user gets its own prefix in uploadFailed(), so the technical
        // one is cut off first.
        reason.remove(QStringLiteral("Exception: Supabase upload error: "));
        co_return Upload{QString(), reason};
    }
}

// Both parameters are copies held in the coroutine frame: the repository and the product stay
// valid until the write ends, even if the controller is destroyed meanwhile.
QCoro::Task<bool> updateProduct(std::shared_ptr<InventoryRepository> repository, Product product) {
    co_return co_await repository->updateProduct(product);
}

// The upload and the product's write in one task, so that a save still writes when its sheet is
// closed (and its controller gone) before the upload ends; only the messages need the controller.
struct PhotoSave {
    std::optional<QString> uploadFailure;  // why the photo did not go up (nothing was written)
    bool written = false;
};

QCoro::Task<PhotoSave> uploadAndUpdate(PhotoUploader upload, QString path,
                                       std::shared_ptr<InventoryRepository> repository, Product product) {
    const Upload uploaded = co_await uploadPhoto(std::move(upload), std::move(path));
    PhotoSave out;
    // Stops before the write, so the stored product keeps its former photo and fields when the
    // upload fails.
    if (uploaded.failure) {
        out.uploadFailure = uploaded.failure;
        co_return out;
    }
    // The product arrives with the local file path as its image; the address from the upload
    // replaces it before anything is stored.
    Product::Data d = product.data();
    d.imageUrl = uploaded.url;
    out.written = co_await repository->updateProduct(Product(std::move(d)));
    co_return out;
}

// nullopt: the delete failed with an error (the product may be in use).
QCoro::Task<std::optional<bool>> deleteProduct(std::shared_ptr<InventoryRepository> repository, QString id) {
    // Keeps three outcomes apart: true for deleted, false when the repository reports no success,
    // and nullopt for an exception. deleted() words its message by them.
    try {
        co_return co_await repository->deleteProduct(id);
    } catch (const std::exception& e) {
        qCWarning(lcInventory).noquote() << QStringLiteral("⚠️ Delete product error: ") + errorText(e);
        co_return std::nullopt;
    }
}

}  // namespace

// The fields are filled from m_product, not from the parameter, which has already been moved from;
// this relies on m_product being declared before them. A product without a cost opens with "0" in
// that field.
EditProductController::EditProductController(vx::ProviderContainer* container, Product product,
                                             QString currencySymbol, QObject* parent)
    : ScreenController(parent),
      m_product(std::move(product)),
      m_symbol(std::move(currencySymbol)),
      m_name(m_product.name()),
      // Every decimal shown, so a save that leaves the field alone stores the same price.
      m_sellingPrice(numberFieldText(m_product.sellingPrice())),
      m_costPrice(m_product.costPrice() ? numberFieldText(*m_product.costPrice()) : QStringLiteral("0")),
      m_barcode(m_product.barcode().value_or(QString())),
      m_description(m_product.description().value_or(QString())),
      m_photo(m_product.imageUrl()) {
    attach(container);
}

QUrl EditProductController::photoSource() const {
    return velkaro::photoSource(m_photo.value_or(QString()));
}

QString EditProductController::deleteQuestion() const {
    return QStringLiteral("Вы действительно хотите удалить «%1»? Это действие необратимо.")
        .arg(m_product.name());
}

void EditProductController::setBusy(bool busy) {
    if (m_busy == busy) return;
    m_busy = busy;
    emit changed();
}

// Starts from a copy of the original data, so whatever the sheet does not edit, such as the
// quantity, is carried over. Text that does not parse is treated differently for the two prices:
// the selling price keeps its old value, the cost becomes none.
Product EditProductController::edited(const std::optional<QString>& photo) const {
    Product::Data d = m_product.data();
    d.name = m_name.trimmed();
    d.barcode = json::nonEmpty(m_barcode.trimmed());
    d.description = json::nonEmpty(m_description.trimmed());
    if (const auto price = parseMoney(m_sellingPrice)) d.sellingPrice = *price;
    d.costPrice = parseMoney(m_costPrice);
    d.imageUrl = photo;
    d.updatedAt = QDateTime::currentDateTime();
    return Product(std::move(d));
}

// The selling price is checked first, so with two bad fields only that one is reported.
QString EditProductController::priceError() const {
    if (const QString e = numberError(m_sellingPrice, NumberKind::money); !e.isEmpty())
        return QStringLiteral("Цена продажи: ") + e.toLower();
    if (const QString e = numberError(m_costPrice, NumberKind::money); !e.isEmpty())
        return QStringLiteral("Себестоимость: ") + e.toLower();
    return {};
}

void EditProductController::chooseCamera() {
    showErrorSnackBar(m_container, QStringLiteral("Камера не поддерживается на ПК (Windows)"));
}

void EditProductController::galleryPicked(const QUrl& file) {
    if (!file.isLocalFile()) return;  // a cancelled pick
    // The photo is replaced only after the re-encoding worked; on an error the previous one stays.
    // Nothing is uploaded until save().
    const PickedPhoto photo = reencodePickedPhoto(file.toLocalFile());
    if (!photo.error.isEmpty()) {
        galleryFailed(photo.error);
        return;
    }
    m_photo = photo.path;
    emit changed();
}

void EditProductController::galleryFailed(const QString& error) {
    showErrorSnackBar(m_container, QStringLiteral("Ошибка выбора фото: ") + error);
}

// Only the value in the sheet is dropped. The product loses its image when save() writes it with
// no photo.
void EditProductController::removePhoto() {
    m_photo.reset();
    emit changed();
}

void EditProductController::save() {
    // A blank name ends the call silently, and the busy test stops a second tap from starting
    // another write.
    if (m_name.trimmed().isEmpty() || m_busy || !m_container) return;
    // A price typed as something that is not a number is refused, not saved as the old or no price.
    if (const QString error = priceError(); !error.isEmpty()) {
        showErrorSnackBar(m_container, error);
        return;
    }
    setBusy(true);
    // Only a file picked here is read from disk and uploaded; any other value is kept as it is.
    if (m_photo && !m_photo->isEmpty() && !isWebAddress(*m_photo) && isPickedPhoto(*m_photo)) {
        // Reading the provider can throw; that is reported like a failed upload, which also clears
        // the busy flag so the user can try again.
        PhotoUploader upload;
        try {
            upload = m_container->read(productPhotoUploaderProvider);
        } catch (const std::exception& e) {
            uploadFailed(errorText(e));
            return;
        }
        // The fields are captured now, so typing during the upload does not alter what gets
        // written.
        const Product updated = edited(m_photo);
        tasks().run(uploadAndUpdate(std::move(upload), *m_photo, m_container->read(inventoryRepositoryProvider), updated),
                    [this, name = updated.name()](PhotoSave saved) {
                        if (saved.uploadFailure)
                            uploadFailed(*saved.uploadFailure);
                        else
                            written(saved.written, name);
                    });
        return;
    }
    // A web address, no photo, or a file that was not picked here is passed on unchanged.
    write(m_photo);
}

// The sheet stays open with the picked photo still set, so saving again repeats the upload.
void EditProductController::uploadFailed(QString reason) {
    showErrorSnackBar(m_container, QStringLiteral("Ошибка загрузки фото: ") + reason);
    setBusy(false);
}

void EditProductController::write(std::optional<QString> photo) {
    const Product updated = edited(photo);
    tasks().run(updateProduct(m_container->read(inventoryRepositoryProvider), updated),
                [this, name = updated.name()](bool ok) { written(ok, name); });
}

// The list is invalidated first so that it is read again with the new values. finished comes last,
// after the busy flag is cleared, because the sheet closes on it; on failure it is not emitted and
// the typed text stays.
void EditProductController::written(bool ok, const QString& name) {
    if (ok) m_container->invalidate(inventoryProvider);
    setBusy(false);
    if (ok) {
        showInfoSnackBarAlways(m_container, QStringLiteral("«%1» обновлён").arg(name));
        emit finished(true);
    } else {
        showErrorSnackBar(m_container, QStringLiteral("Ошибка сохранения"));
    }
}

// Deletes by the id of the original product, so unsaved edits in the fields play no part.
void EditProductController::confirmDelete() {
    if (m_busy || !m_container) return;
    setBusy(true);
    tasks().run(deleteProduct(m_container->read(inventoryRepositoryProvider), m_product.id()),
                [this](std::optional<bool> ok) { deleted(ok); });
}

void EditProductController::deleted(std::optional<bool> ok) {
    if (ok && *ok) {
        m_container->invalidate(inventoryProvider);
        showInfoSnackBarAlways(m_container, QStringLiteral("Товар удалён"));
        setBusy(false);
        emit finished(true);
        return;
    }
    // A value here means false, the repository's plain refusal; no value means it threw, and the
    // user is told the product may be in use.
    if (ok)
        showErrorSnackBar(m_container, QStringLiteral("Ошибка удаления"));
    else
        showErrorSnackBar(m_container,
                          QStringLiteral("Невозможно удалить товар. Возможно, он используется в операциях."));
    setBusy(false);
}

}  // namespace velkaro::inventory
