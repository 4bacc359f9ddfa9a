#pragma once

// The storefront editor of one product: the offered flag and the storefront description, written
// by "Сохранить"; the main photo and extra photos, each stored as soon as its upload ends. The
// product is the one the catalogue held when the page opened; it is not read again.
//
// A picked photo goes up as a JPEG (quality 85, at most 1200 wide). An upload that ends after the
// page has closed stores nothing: its continuation runs only while this controller lives.

#include "app/screen_controller.h"
#include "models/product.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include <optional>

namespace velkaro::delivery {

class TrivoProductEditorController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the storefront catalogue")
    Q_PROPERTY(QString productName READ productName CONSTANT)
    Q_PROPERTY(QString codesLine READ codesLine CONSTANT)
    Q_PROPERTY(bool offered READ offered WRITE setOffered NOTIFY changed)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY changed)
    Q_PROPERTY(QUrl mainPhoto READ mainPhoto NOTIFY changed)
    // {id, photo} per extra photo, in list order.
    Q_PROPERTY(QVariantList extraPhotos READ extraPhotos NOTIFY changed)
    Q_PROPERTY(bool uploading READ uploading NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QString priceText READ priceText CONSTANT)
    Q_PROPERTY(QUrl previewPhoto READ previewPhoto NOTIFY changed)
    Q_PROPERTY(QString previewDescription READ previewDescription NOTIFY changed)
    Q_PROPERTY(QString previewPriceText READ previewPriceText CONSTANT)
public:
    struct ExtraPhoto {
        QString id;
        QString imageUrl;
        int sortOrder = 0;
    };

    // Attached to the catalogue's container at once; reads the extra photos.
    TrivoProductEditorController(vx::ProviderContainer* container, Product product, QObject* parent = nullptr);
    ~TrivoProductEditorController() override;

    QString productName() const { return m_product.name(); }
    QString codesLine() const;
    bool offered() const { return m_offered; }
    void setOffered(bool on);
    QString description() const { return m_description; }
    void setDescription(const QString& text);
    QUrl mainPhoto() const;
    const std::optional<QString>& mainPhotoUrl() const { return m_mainPhoto; }
    QVariantList extraPhotos() const;
    const QList<ExtraPhoto>& extras() const { return m_extras; }
    bool uploading() const { return m_uploads > 0; }
    bool saving() const { return m_saving; }
    // The selling price, whatever the storefront price: the price comes from the product data.
    QString priceText() const;
    QUrl previewPhoto() const;
    QString previewDescription() const;
    QString previewPriceText() const;

    // A file chosen in the gallery for the main photo or a new extra photo (an empty URL: cancelled).
    Q_INVOKABLE void pickMain(const QUrl& file) { pickAndUpload(file, true); }
    Q_INVOKABLE void pickExtra(const QUrl& file) { pickAndUpload(file, false); }
    Q_INVOKABLE void deleteExtra(const QString& id);
    Q_INVOKABLE void save();
    // The back button: the page closes without a result.
    Q_INVOKABLE void back() { emit closeRequested(false); }

signals:
    void changed();
    // The page closes; `saved` is true after a successful save.
    void closeRequested(bool saved);
    // Tests wait for these.
    void extrasLoaded();
    void uploadEnded(bool ok);
    void deleteEnded(bool ok);
    void saveEnded(bool ok);

protected:
    void attached(vx::ProviderContainer*) override {}

private:
    void pickAndUpload(const QUrl& file, bool main);
    void uploaded(bool main, const QString& url);
    void uploadFailed(const QString& error);
    void loadExtraImages();

    Product m_product;
    bool m_offered = false;
    QString m_description;
    std::optional<QString> m_mainPhoto;
    QList<ExtraPhoto> m_extras;
    int m_uploads = 0;
    bool m_saving = false;
};

}  // namespace velkaro::delivery
