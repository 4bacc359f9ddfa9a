#pragma once

#include "quick_create_product.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace vx {
class ProviderContainer;
}

namespace velkaro::arrival {

// The quick product creation form behind QuickCreateProductDialog.qml: barcode checks and
// generation, the photo, and the save. The view binds the texts and shows `barcodeState`
// ("open", "checking", "unique", "duplicate", "notChecked").
class QuickCreateProductController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString barcode READ barcode NOTIFY barcodeChanged)
    Q_PROPERTY(QString barcodeState READ barcodeState NOTIFY barcodeStateChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(QString photoPath READ photoPath NOTIFY photoChanged)
    Q_PROPERTY(QString photoExtension READ photoExtensionText NOTIFY photoChanged)
    Q_PROPERTY(QStringList units READ units CONSTANT)
public:
    explicit QuickCreateProductController(QObject* parent = nullptr);

    // The scope the form reads the session and the stores from; the application's root scope
    // unless a test sets another.
    void setContainer(vx::ProviderContainer* container) { m_container = container; }

    // Every edit of the barcode field; 4 characters or more start a uniqueness check.
    Q_INVOKABLE void barcodeEdited(const QString& text);
    // One check of the opening code, whatever its length.
    Q_INVOKABLE void checkInitialCode(const QString& code);
    // Up to ten generated codes until one is free; the last one stays in the field.
    Q_INVOKABLE void generate();
    // A picked photo: its extension comes from the file name only, from the allowed image types;
    // anything else is refused with a message. An empty path clears the photo.
    Q_INVOKABLE void setPhoto(const QString& path, const QString& extension = {});
    // Checks and stores the product; created() or error() follows.
    Q_INVOKABLE void save(const QVariantMap& fields);

    QString barcode() const { return m_barcode; }
    QString barcodeState() const;
    bool saving() const { return m_saving; }
    QString photoPath() const { return m_photoPath; }
    QString photoExtensionText() const { return m_photoExtension; }
    QStringList units() const { return productUnits(); }
    BarcodeCheck barcodeCheck() const { return m_check; }
    bool checking() const { return m_checking; }
    const std::optional<CreateProductResult>& result() const { return m_result; }

signals:
    void barcodeChanged();
    void barcodeStateChanged();
    void savingChanged();
    void photoChanged();
    void created(const QString& productId, int quantity);
    void error(const QString& message);

private:
    vx::ProviderContainer& container() const;
    void setCheck(BarcodeCheck check, bool checking);
    void runCheck(QString code);
    void runGenerate();
    void runSave(QuickProductInput input, QuickProductValues values, QString companyId, QString warehouseId);

    vx::ProviderContainer* m_container = nullptr;
    QString m_barcode;
    BarcodeCheck m_check = BarcodeCheck::open;
    bool m_checking = false;
    bool m_saving = false;
    QString m_photoPath;
    QString m_photoExtension;
    std::optional<CreateProductResult> m_result;
};

}  // namespace velkaro::arrival
