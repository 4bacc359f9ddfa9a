#pragma once

// The product edit sheet: name, prices, barcode, description and photo of one warehouse's row of a
// product, saved locally and to the backend, or the row deleted. A photo picked from the gallery is
// shrunk to at most 1024 × 1024 and uploaded only when the sheet is saved.

#include "app/screen_controller.h"
#include "models/product.h"
#include "providers/product_photo_provider.h"
#include "state/provider.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace velkaro::inventory {

class EditProductController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the product screen")
    Q_PROPERTY(QString name MEMBER m_name NOTIFY changed)
    Q_PROPERTY(QString sellingPrice MEMBER m_sellingPrice NOTIFY changed)
    Q_PROPERTY(QString costPrice MEMBER m_costPrice NOTIFY changed)
    Q_PROPERTY(QString barcode MEMBER m_barcode NOTIFY changed)
    Q_PROPERTY(QString description MEMBER m_description NOTIFY changed)
    Q_PROPERTY(QUrl photoSource READ photoSource NOTIFY changed)
    Q_PROPERTY(bool hasPhoto READ hasPhoto NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString sellingPriceLabel READ sellingPriceLabel CONSTANT)
    Q_PROPERTY(QString costPriceLabel READ costPriceLabel CONSTANT)
    Q_PROPERTY(QString deleteQuestion READ deleteQuestion CONSTANT)
public:
    EditProductController(vx::ProviderContainer* container, Product product, QString currencySymbol,
                          QObject* parent = nullptr);

    // The photo value: a web address, a local file path, or none.
    const std::optional<QString>& photo() const { return m_photo; }
    QUrl photoSource() const;
    // Set and not empty ("Удалить фото" is offered then).
    bool hasPhoto() const { return m_photo && !m_photo->isEmpty(); }
    bool busy() const { return m_busy; }
    QString sellingPriceLabel() const { return QStringLiteral("Цена продажи (%1)").arg(m_symbol); }
    QString costPriceLabel() const { return QStringLiteral("Себестоимость (%1)").arg(m_symbol); }
    QString deleteQuestion() const;
    const Product& product() const { return m_product; }

    // Why a price field's text is refused ("Цена продажи: ..."); empty when both read.
    QString priceError() const;
    // The product as the fields describe it, with this photo value.
    Product edited(const std::optional<QString>& photo) const;

    Q_INVOKABLE void chooseCamera();
    // A file chosen in the gallery picker: shrunk and re-encoded into a file of its own, which becomes the
    // photo.
    Q_INVOKABLE void galleryPicked(const QUrl& file);
    Q_INVOKABLE void galleryFailed(const QString& error);
    Q_INVOKABLE void removePhoto();
    Q_INVOKABLE void save();
    // After the user confirmed the question.
    Q_INVOKABLE void confirmDelete();

signals:
    void changed();
    // The sheet closes with true after a save or delete.
    void finished(bool result);

protected:
    void attached(vx::ProviderContainer*) override {}

private:
    void setBusy(bool busy);
    void uploadFailed(QString reason);
    void write(std::optional<QString> photo);
    void written(bool ok, const QString& name);
    void deleted(std::optional<bool> ok);

    Product m_product;
    QString m_symbol;
    QString m_name, m_sellingPrice, m_costPrice, m_barcode, m_description;
    std::optional<QString> m_photo;
    bool m_busy = false;
};

}  // namespace velkaro::inventory
