#include "screens/inventory/edit_product_controller.h"

#include "common/error_text.h"
#include "common/ids.h"
#include "common/number_input.h"
#include "data/backend/supabase.h"
#include "data/inventory_repository.h"
#include "data/storage/supabase_storage_helper.h"
#include "screens/inventory/inventory_format.h"
#include "screens/inventory/picked_photos.h"
#include "providers/inventory_provider.h"
#include "utils/snack_bar.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QPointer>
#include <QStandardPaths>

#include <cmath>
#include <exception>
#include <stdexcept>

namespace velkaro::inventory {

namespace {

constexpr int kMaxPhotoSide = 1024;
constexpr int kPhotoQuality = 85;

}  // namespace

EditProductController::EditProductController(vx::ProviderContainer* container, Product product,
                                             QString currencySymbol, QObject* parent)
    : QObject(parent),
      m_container(container),
      m_product(std::move(product)),
      m_symbol(std::move(currencySymbol)),
      m_name(m_product.name()),
      // Every decimal shown, so a save that leaves the field alone stores the same price.
      m_sellingPrice(numberFieldText(m_product.sellingPrice())),
      m_costPrice(m_product.costPrice() ? numberFieldText(*m_product.costPrice()) : QStringLiteral("0")),
      m_barcode(m_product.barcode().value_or(QString())),
      m_description(m_product.description().value_or(QString())),
      m_photo(m_product.imageUrl()) {}

QUrl EditProductController::photoSource() const {
    return inventory::photoSource(m_photo.value_or(QString()));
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
    QImageReader reader(file.toLocalFile());
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) {
        galleryFailed(reader.errorString());
        return;
    }
    if (image.width() > kMaxPhotoSide || image.height() > kMaxPhotoSide)
        image = image.scaled(kMaxPhotoSide, kMaxPhotoSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QString dir =
        QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QStringLiteral("/velkaro-photos");
    QDir().mkpath(dir);
    const QString path =
        dir + QLatin1Char('/') + newUuid() + QStringLiteral(".jpg");
    if (!image.convertToFormat(QImage::Format_RGB32).save(path, "JPEG", kPhotoQuality)) {
        galleryFailed(QStringLiteral("не удалось сохранить изображение"));
        return;
    }
    rememberPickedPhoto(path);
    m_photo = path;
    emit changed();
}

void EditProductController::galleryFailed(const QString& error) {
    showErrorSnackBar(m_container, QStringLiteral("Ошибка выбора фото: ") + error);
}

void EditProductController::removePhoto() {
    m_photo.reset();
    emit changed();
}

void EditProductController::save() {
    m_tasks.run(_save());
}

void EditProductController::confirmDelete() {
    m_tasks.run(_deleteProduct());
}

QCoro::Task<> EditProductController::_save() {
    if (m_name.trimmed().isEmpty() || m_busy || !m_container) co_return;
    // A price typed as something that is not a number is refused, not saved as the old or no price.
    if (const QString error = priceError(); !error.isEmpty()) {
        showErrorSnackBar(m_container, error);
        co_return;
    }
    setBusy(true);
    QPointer<EditProductController> self(this);
    vx::ProviderContainer* container = m_container;  // outlives the sheet
    std::optional<QString> photo = m_photo;
    // Only a file picked here is read from disk and uploaded; any other value is kept as it is.
    if (photo && !photo->isEmpty() && !isWebAddress(*photo) && isPickedPhoto(*photo)) {
        try {
            const PhotoUploader upload = container->read(productPhotoUploaderProvider);
            photo = co_await upload(*photo);
        } catch (const std::exception& e) {
            QString reason = errorText(e);
            reason.remove(QStringLiteral("Exception: Supabase upload error: "));
            if (self) {
                showErrorSnackBar(m_container, QStringLiteral("Ошибка загрузки фото: ") + reason);
                setBusy(false);
            }
            co_return;
        }
    }
    const Product updated = self ? edited(photo) : Product();
    if (!self) co_return;
    const auto repository = container->read(inventoryRepositoryProvider);
    const bool ok = co_await repository->updateProduct(updated);
    if (ok) container->invalidate(inventoryProvider);
    if (!self) co_return;
    setBusy(false);
    if (ok) {
        showInfoSnackBarAlways(m_container, QStringLiteral("«%1» обновлён").arg(updated.name()));
        emit finished(true);
    } else {
        showErrorSnackBar(m_container, QStringLiteral("Ошибка сохранения"));
    }
}

QCoro::Task<> EditProductController::_deleteProduct() {
    if (m_busy || !m_container) co_return;
    setBusy(true);
    QPointer<EditProductController> self(this);
    vx::ProviderContainer* container = m_container;
    const QString id = m_product.id();
    try {
        const auto repository = container->read(inventoryRepositoryProvider);
        const bool ok = co_await repository->deleteProduct(id);
        if (ok) container->invalidate(inventoryProvider);
        if (self) {
            if (ok) {
                showInfoSnackBarAlways(m_container, QStringLiteral("Товар удалён"));
                self->setBusy(false);
                emit self->finished(true);
                co_return;
            }
            showErrorSnackBar(m_container, QStringLiteral("Ошибка удаления"));
        }
    } catch (const std::exception& e) {
        qCWarning(lcInventory).noquote()
            << QStringLiteral("⚠️ Delete product error: ") + errorText(e);
        if (self)
            showErrorSnackBar(m_container, 
                QStringLiteral("Невозможно удалить товар. Возможно, он используется в операциях."));
    }
    if (self) setBusy(false);
}

}  // namespace velkaro::inventory
