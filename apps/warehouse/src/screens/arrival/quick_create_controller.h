#pragma once

#include "app/screen_controller.h"
#include "screens/arrival/quick_create_fields.h"
#include "screens/arrival/quick_create_product.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <optional>
#include <vector>

#include "state/provider.h"

namespace velkaro::arrival {

// The quick product creation form behind QuickCreateProductDialog.qml: barcode checks and
// generation, the photo, and the save. The view binds the texts and shows `barcodeState`
// ("open", "checking", "unique", "duplicate", "notChecked").
class QuickCreateProductController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString barcode READ barcode NOTIFY barcodeChanged)
    Q_PROPERTY(QString barcodeState READ barcodeState NOTIFY barcodeStateChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(QString photoPath READ photoPath NOTIFY photoChanged)
    Q_PROPERTY(QString photoExtension READ photoExtensionText NOTIFY photoChanged)
    Q_PROPERTY(QUrl photoUrl READ photoUrl NOTIFY photoChanged)
    Q_PROPERTY(QStringList units READ units CONSTANT)
    // 0 loading, 1 ready, 2 failed
    Q_PROPERTY(int categoriesStatus READ categoriesStatus NOTIFY categoriesChanged)
    // {id, label, kind: "none" | "top" | "sub" | "plain"}
    Q_PROPERTY(QVariantList categoryItems READ categoryItems NOTIFY categoriesChanged)
    Q_PROPERTY(QVariantList parentItems READ parentItems NOTIFY categoriesChanged)
    Q_PROPERTY(QString categoryId READ categoryId NOTIFY categoriesChanged)
    // The shown choice: the chosen category when it is listed, else "Без категории" (0).
    Q_PROPERTY(int categoryIndex READ categoryIndex NOTIFY categoriesChanged)
    Q_PROPERTY(QString costLabel READ costLabel NOTIFY currencyChanged)
    Q_PROPERTY(QString sellingLabel READ sellingLabel NOTIFY currencyChanged)
    Q_PROPERTY(velkaro::arrival::QuickCreateFields* fields READ fields CONSTANT)
    // The "Камера" choice is offered only on a computer with a camera.
    Q_PROPERTY(bool cameraAvailable READ cameraAvailable NOTIFY cameraAvailableChanged)
public:
    // The arrival screen attaches the form to its container; in a view it takes the scope's.
    explicit QuickCreateProductController(QObject* parent = nullptr);

    // Every edit of the barcode field; 4 characters or more start a uniqueness check.
    Q_INVOKABLE void barcodeEdited(const QString& text);
    // One check of the opening code, whatever its length.
    Q_INVOKABLE void checkInitialCode(const QString& code);
    // Up to ten generated codes until one is free; the last one stays in the field.
    Q_INVOKABLE void generate();
    // A picked photo: its extension comes from the file name only, from the allowed image types;
    // anything else is refused with a message. An empty path clears the photo.
    Q_INVOKABLE void setPhoto(const QString& path, const QString& extension = {});
    // A file picked from the gallery: an allowed image goes to the crop dialog (cropRequested);
    // anything else is refused with a message.
    Q_INVOKABLE void photoPicked(const QUrl& file);
    // "Обрезать": the current photo goes to the crop dialog again, with its extension.
    Q_INVOKABLE void recrop();
    // The crop dialog returned a file: it becomes the photo under the extension of the file picked.
    Q_INVOKABLE void cropFinished(const QString& path);
    // The camera: no photo is taken from it here, so the gallery is pointed to instead.
    Q_INVOKABLE void chooseCamera();
    // The dropdown's item at this index becomes the chosen category ("Без категории": none).
    Q_INVOKABLE void chooseCategory(int index);
    // Creates a category (a subcategory of parentId when given) and chooses it; categoryCreated()
    // follows. An empty name does nothing; a failure changes nothing.
    Q_INVOKABLE void createCategory(const QString& name, const QString& parentId);
    // Checks and stores the product; created() or error() follows.
    Q_INVOKABLE void save(const QVariantMap& fields);
    // The form opens afresh with this code in the barcode field.
    Q_INVOKABLE void open(const QString& code);
    // Saves what the form's fields hold.
    Q_INVOKABLE void submit();

    QString barcode() const { return m_barcode; }
    QuickCreateFields* fields() const { return m_fields; }
    QString barcodeState() const;
    bool saving() const { return m_saving; }
    QString photoPath() const { return m_photoPath; }
    QString photoExtensionText() const { return m_photoExtension; }
    QUrl photoUrl() const { return m_photoPath.isEmpty() ? QUrl() : QUrl::fromLocalFile(m_photoPath); }
    QStringList units() const { return productUnits(); }
    BarcodeCheck barcodeCheck() const { return m_check; }
    bool checking() const { return m_checking; }
    const std::optional<CreateProductResult>& result() const { return m_result; }
    int categoriesStatus() const { return m_categoriesStatus; }
    QVariantList categoryItems() const;
    QVariantList parentItems() const;
    QString categoryId() const { return m_categoryId.value_or(QString()); }
    int categoryIndex() const;
    bool cameraAvailable() const { return m_cameraAvailable; }
    QString costLabel() const { return QStringLiteral("Закупка (%1)").arg(m_symbol); }
    QString sellingLabel() const { return QStringLiteral("Продажа (%1) *").arg(m_symbol); }

signals:
    void barcodeChanged();
    void barcodeStateChanged();
    void savingChanged();
    void photoChanged();
    void categoriesChanged();
    void currencyChanged();
    void cameraAvailableChanged();
    void categoryCreated();
    void cropRequested(const QString& path, const QString& extension);
    void created(const QString& productId, int quantity);
    void error(const QString& message);

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    vx::ProviderContainer& scope() const;
    void setCheck(BarcodeCheck check, bool checking);
    void runCheck(QString code);
    void runGenerate();
    void runSave(QuickProductInput input, QuickProductValues values, QString companyId, QString warehouseId);

    void refreshCategories();

    std::vector<vx::Subscription> m_subscriptions;
    bool m_cameraAvailable = false;
    int m_categoriesStatus = 0;
    QList<Category> m_categories;
    QSet<QString> m_dishCategoryIds;
    QList<CategoryChoice> m_categoryChoices;
    std::optional<QString> m_categoryId;
    QString m_symbol;
    QString m_cropExtension;  // of the file being cropped
    QString m_barcode;
    QuickCreateFields* m_fields;
    BarcodeCheck m_check = BarcodeCheck::open;
    bool m_checking = false;
    bool m_saving = false;
    QString m_photoPath;
    QString m_photoExtension;
    std::optional<CreateProductResult> m_result;
};

}  // namespace velkaro::arrival
