/*
 * Drives the quick product form: it follows the currency and category providers, checks or
 * generates the barcode, takes a photo through the crop dialog and stores the product. User
 * actions read the session and repositories from scope(), so the controller must be attached
 * before them. The repository work runs in free coroutines started through tasks(), whose
 * callbacks write the members and emit the signals. A photo travels from photoPicked() over
 * cropRequested() and cropFinished() to setPhoto(), and is uploaded only by the save. The barcode
 * verdict in m_check is shown through barcodeState() and passed to the validation in save().
 */
#include "screens/arrival/quick_create_controller.h"

#include "common/error_text.h"
#include "common/ids.h"
#include "data/arrival_repository.h"
#include "data/inventory_repository.h"
#include "data/storage/storage_repository.h"
#include "providers/arrival_provider.h"
#include "providers/arrival_repository_provider.h"
#include "providers/camera_presence_provider.h"
#include "providers/currency_provider.h"
#include "providers/inventory_provider.h"
#include "providers/inventory_repository_provider.h"
#include "providers/storage_repository_provider.h"
#include "screens/arrival/image_crop.h"
#include "utils/barcode_generator.h"

#include <qcorotask.h>
#include <QDateTime>

#include <stdexcept>

namespace velkaro::arrival {

// The fields object is a child of the controller, so Qt deletes it together with its parent.
QuickCreateProductController::QuickCreateProductController(QObject* parent)
    : ScreenController(parent), m_fields(new QuickCreateFields(productUnits(), this)) {}

void QuickCreateProductController::attached(vx::ProviderContainer* container) {
    // Attaching again replaces the subscriptions instead of adding to them, so a change is not
    // handled twice.
    m_subscriptions.clear();
    m_subscriptions.push_back(container->listen(currencyProvider, [this](const AppCurrency& currency) {
        m_symbol = currencySymbol(currency);
        emit currencyChanged();
    }));
    // The current value is read here as well, so the labels have a symbol without waiting for the
    // currency to change.
    m_symbol = currencySymbol(container->read(currencyProvider));
    emit currencyChanged();
    m_cameraAvailable = container->read(cameraPresentProvider);
    emit cameraAvailableChanged();
    try {
        const auto categories = [this](const auto&) { refreshCategories(); };
        m_subscriptions.push_back(container->listen(categoriesProvider, categories));
        m_subscriptions.push_back(container->listen(dishCategoryIdsProvider, categories));
    } catch (const std::exception& e) {
        // A scope without the product store: the dropdown shows its error state.
        qCWarning(lcArrivals).noquote() << "quick creation: categories unavailable:" << e.what();
    }
    // Runs even when subscribing failed: its own try block turns a missing store into status 2.
    refreshCategories();
}

// Rebuilds the status, the category list and the dropdown choices from the providers. It is used
// on attaching, on provider changes and after a category is created. The choices are rebuilt on
// failure too, from an empty list, while m_categoryId is left alone so the selection survives a
// reload.
void QuickCreateProductController::refreshCategories() {
    if (!m_container) return;
    try {
        const CategoryListState state = m_container->read(categoriesProvider);
        // An error wins over the kind, so a state that has both reports 2. Only status 1 reads the
        // value; for 0 and 2 the list is emptied.
        m_categoriesStatus = state.hasError() ? 2 : state.kind() == CategoryListState::Kind::Data ? 1 : 0;
        m_categories = m_categoriesStatus == 1 ? state.value() : QList<Category>();
        // Dish categories are left out once known; until then nothing is left out.
        m_dishCategoryIds = m_container->read(dishCategoryIdsProvider).valueOr({});
    } catch (const std::exception&) {
        m_categoriesStatus = 2;
        m_categories.clear();
    }
    m_categoryChoices = categoryChoices(m_categories, m_dishCategoryIds, m_categoryId);
    emit categoriesChanged();
}

namespace {
// These names are the ones the view receives as `kind` and must stay in step with it.
QString kindName(CategoryChoice::Kind kind) {
    switch (kind) {
        case CategoryChoice::Kind::top:
            return QStringLiteral("top");
        case CategoryChoice::Kind::sub:
            return QStringLiteral("sub");
        case CategoryChoice::Kind::plain:
            return QStringLiteral("plain");
        case CategoryChoice::Kind::none:
            break;
    }
    return QStringLiteral("none");
}

// An absent answer means the check gave no verdict and becomes notChecked, which is kept apart
// from a definite false, the duplicate.
BarcodeCheck checkOf(std::optional<bool> free) {
    return !free ? BarcodeCheck::notChecked : *free ? BarcodeCheck::unique : BarcodeCheck::duplicate;
}

// The tasks take what they need as arguments and hand their result to the form's runner.

QCoro::Task<std::optional<Category>> storeCategory(std::shared_ptr<InventoryRepository> repository,
                                                   Category category) {
    // A failed store becomes nullopt, which the callback in createCategory() treats as "change
    // nothing".
    try {
        co_return co_await repository->createCategory(category);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

// The arguments are taken by value because the coroutine can outlive the caller's locals while it
// is suspended. The caller has already refused an empty company id; the warehouse goes in as an
// optional.
QCoro::Task<std::optional<bool>> checkCode(std::shared_ptr<ArrivalRepository> repository, QString code,
                                           ArrivalSession session) {
    const std::optional<QString> warehouseId = json::nonEmpty(session.warehouseId);
    co_return co_await repository->isBarcodeUnique(code, session.companyId, warehouseId);
}

// A code together with the verdict on that very code, so the callback can set both without a
// second check.
struct Generated {
    QString code;
    std::optional<bool> free;
};

// Tries codes until the repository confirms one as free. With the answers duplicate, none, unique
// it stops at the third code. After ten tries without success the last code is returned with its
// own verdict, which is then duplicate or notChecked.
QCoro::Task<Generated> generateFreeCode(std::shared_ptr<ArrivalRepository> repository, ArrivalSession session) {
    Generated out;
    const std::optional<QString> warehouseId = json::nonEmpty(session.warehouseId);
    for (int i = 0; i < 10; ++i) {
        out.code = generateEAN13();
        out.free = co_await repository->isBarcodeUnique(out.code, session.companyId, warehouseId);
        // No answer counts like a duplicate here: only a confirmed free code ends the loop early.
        if (out.free.value_or(false)) break;
    }
    co_return out;
}

struct Stored {
    Product product;
    QString failure;  // null when stored
};

// Uploads the photo first because the product record carries the resulting image URL. If the
// upload throws, createProduct() is not reached and no product is stored without its picture. Both
// steps report through `failure`, so the callback has one place to look.
QCoro::Task<Stored> storeProduct(std::shared_ptr<ArrivalRepository> repository,
                                 std::shared_ptr<StorageRepository> storage, QString photo, QString extension,
                                 QuickProductInput input, QuickProductValues values, QString companyId,
                                 QString warehouseId) {
    Stored out;
    try {
        std::optional<QString> imageUrl;
        // A null storage means there is no photo, and the product is built without an image URL.
        if (storage) imageUrl = co_await storage->uploadProductImage(photo, extension);
        out.product = buildQuickProduct(values, input, newUuid(), companyId, warehouseId, imageUrl,
                                        QDateTime::currentDateTime());
        co_await repository->createProduct(out.product);
    } catch (const std::exception& e) {
        out.failure = errorText(e);
    }
    co_return out;
}
// The keys id, label and kind are what the view reads from the items, so renaming one here needs
// the same change there.
QVariantList toVariant(const QList<CategoryChoice>& choices) {
    QVariantList out;
    for (const CategoryChoice& c : choices)
        out.append(QVariantMap{{"id", c.id}, {"label", c.label}, {"kind", kindName(c.kind)}});
    return out;
}
}  // namespace

QVariantList QuickCreateProductController::categoryItems() const {
    return toVariant(m_categoryChoices);
}

// Derived from m_categories on each read, whereas categoryItems() shows the list kept in
// m_categoryChoices.
QVariantList QuickCreateProductController::parentItems() const {
    return toVariant(parentChoices(m_categories));
}

// Finds the row by id because positions shift whenever the choices are rebuilt. With the ids "",
// "a", "b" and "b" chosen the result is 2; an id not in the list gives 0.
int QuickCreateProductController::categoryIndex() const {
    if (!m_categoryId) return 0;
    for (qsizetype i = 0; i < m_categoryChoices.size(); ++i)
        if (m_categoryChoices[i].id == *m_categoryId) return int(i);
    return 0;
}

void QuickCreateProductController::chooseCategory(int index) {
    if (index < 0 || index >= m_categoryChoices.size()) return;
    const QString id = m_categoryChoices[index].id;
    m_categoryId = json::nonEmpty(id);
    // The choices depend on the chosen id, so they are built again after it changes.
    m_categoryChoices = categoryChoices(m_categories, m_dishCategoryIds, m_categoryId);
    emit categoriesChanged();
}

void QuickCreateProductController::photoPicked(const QUrl& file) {
    if (!file.isLocalFile()) return;  // nothing picked
    const QString path = file.toLocalFile();
    const std::optional<QString> ext = photoExtension(path);
    if (!ext) {
        emit error(QStringLiteral("Неподдерживаемый формат изображения"));
        return;
    }
    // The crop dialog hands back only a path, so the extension is remembered here for
    // cropFinished().
    m_cropExtension = *ext;
    emit cropRequested(path, *ext);
}

// Starts from the current photo, which may itself be a cropped file. Its extension was accepted by
// setPhoto(), so it needs no new check.
void QuickCreateProductController::recrop() {
    if (m_photoPath.isEmpty()) return;
    m_cropExtension = m_photoExtension;
    emit cropRequested(m_photoPath, m_photoExtension);
}

void QuickCreateProductController::cropFinished(const QString& path) {
    // Without an earlier photoPicked() or recrop() there is no extension to store the file under,
    // and the call is ignored.
    if (path.isEmpty() || m_cropExtension.isEmpty()) return;
    setPhoto(path, m_cropExtension);
}

void QuickCreateProductController::chooseCamera() {
    emit error(QStringLiteral("Камера недоступна на этом устройстве. Используйте Галерею."));
}

void QuickCreateProductController::createCategory(const QString& name, const QString& parentId) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return;
    const ArrivalSession session = scope().read(arrivalSessionProvider);
    if (session.companyId.isEmpty()) return;
    // One timestamp serves both fields, so a new category has equal creation and update times.
    const QDateTime now = QDateTime::currentDateTime();
    Category::Data d;
    d.id = newUuid();
    d.companyId = session.companyId;
    d.name = trimmed;
    // With an empty parentId the field stays unset and the category is created without a parent.
    if (!parentId.isEmpty()) d.parentId = parentId;
    d.createdAt = now;
    d.updatedAt = now;
    tasks().run(storeCategory(scope().read(inventoryRepositoryProvider), Category(std::move(d))),
                [this](std::optional<Category> stored) {
                    if (!stored) return;  // a failure changes nothing
                    // The id is set before the refresh so that the rebuilt choices already take
                    // the new category as chosen. Invalidating comes before the refresh too, since
                    // the list read earlier does not contain it.
                    m_categoryId = stored->id();
                    m_container->invalidate(categoriesProvider);
                    refreshCategories();
                    emit categoryCreated();
                });
}

// Turns a missing container into an exception instead of a null dereference. refreshCategories()
// does its own check because it returns quietly in that case.
vx::ProviderContainer& QuickCreateProductController::scope() const {
    if (!m_container) throw std::logic_error("no provider scope");
    return *m_container;
}

QString QuickCreateProductController::barcodeState() const {
    // A running check hides the verdict, because m_check still holds the previous one until the
    // answer arrives.
    if (m_checking) return QStringLiteral("checking");
    switch (m_check) {
        case BarcodeCheck::unique:
            return QStringLiteral("unique");
        case BarcodeCheck::duplicate:
            return QStringLiteral("duplicate");
        case BarcodeCheck::notChecked:
            return QStringLiteral("notChecked");
        case BarcodeCheck::open:
            break;
    }
    return QStringLiteral("open");
}

// Sets the verdict and the running flag together under one signal, so a listener does not see a
// half-updated pair.
void QuickCreateProductController::setCheck(BarcodeCheck check, bool checking) {
    m_check = check;
    m_checking = checking;
    emit barcodeStateChanged();
}

// Emits no barcodeChanged() because the text comes from the field itself. "123" resets the state
// to open, "1234" starts a check.
void QuickCreateProductController::barcodeEdited(const QString& text) {
    m_barcode = text;
    if (text.size() < 4) {
        setCheck(BarcodeCheck::open, false);
        return;
    }
    runCheck(text);
}

// Here the code comes from outside the field, so barcodeChanged() is needed to show it.
void QuickCreateProductController::checkInitialCode(const QString& code) {
    m_barcode = code;
    emit barcodeChanged();
    runCheck(code);
}

void QuickCreateProductController::runCheck(QString code) {
    if (code.isEmpty()) {
        setCheck(BarcodeCheck::open, false);
        return;
    }
    const ArrivalSession session = scope().read(arrivalSessionProvider);
    if (session.companyId.isEmpty()) return;
    const auto repository = scope().read(arrivalRepositoryProvider);
    // Raises the flag only; the verdict is replaced when the task answers.
    setCheck(m_check, true);
    tasks().run(checkCode(repository, code, session),
                [this](std::optional<bool> free) { setCheck(checkOf(free), false); });
}

void QuickCreateProductController::generate() {
    runGenerate();
}

// Works like runCheck(), but the task supplies the code as well. The code was already checked
// there, so the callback sets its verdict directly and starts no further check.
void QuickCreateProductController::runGenerate() {
    const ArrivalSession session = scope().read(arrivalSessionProvider);
    if (session.companyId.isEmpty()) return;
    const auto repository = scope().read(arrivalRepositoryProvider);
    setCheck(m_check, true);
    tasks().run(generateFreeCode(repository, session), [this](Generated generated) {
        m_barcode = generated.code;
        emit barcodeChanged();
        setCheck(checkOf(generated.free), false);
    });
}

// Accepts or clears the photo. "/a/b.PNG" without an extension is stored as "png"; a given "JPG"
// becomes "jpg" whatever the path says; a given "gif" is refused. A refusal returns before the
// members are touched, so the previous photo stays.
void QuickCreateProductController::setPhoto(const QString& path, const QString& extension) {
    if (path.isEmpty()) {
        m_photoPath.clear();
        m_photoExtension.clear();
        emit photoChanged();
        return;
    }
    // A cropped file keeps the extension of the photo first picked; a picked one names its own.
    const std::optional<QString> ext = extension.isEmpty() ? photoExtension(path)
                                       : isAllowedPhotoExtension(extension.toLower())
                                           ? std::optional(extension.toLower())
                                           : std::nullopt;
    if (!ext) {
        emit error(QStringLiteral("Неподдерживаемый формат изображения"));
        return;
    }
    m_photoPath = path;
    m_photoExtension = *ext;
    emit photoChanged();
}

// Starts no barcode check; checkInitialCode() does that for an opening code.
void QuickCreateProductController::open(const QString& code) {
    m_fields->reset();
    m_barcode = code;
    emit barcodeChanged();
}

void QuickCreateProductController::submit() {
    QVariantMap values = m_fields->values();
    // The fields object does not hold the barcode, so it is added here. The map has no categoryId
    // either, which makes save() fall back to the category chosen in the dropdown.
    values.insert(QStringLiteral("barcode"), m_barcode);
    save(values);
}

// Collects the input, validates it, then requires a company and a warehouse before runSave()
// starts. Each refused step emits error() and returns with m_saving still false, so the user can
// correct the form and try again.
void QuickCreateProductController::save(const QVariantMap& fields) {
    if (m_saving) return;
    QuickProductInput input;
    input.name = fields.value("name").toString();
    input.barcode = fields.value("barcode").toString();
    input.sellingPrice = fields.value("sellingPrice").toString();
    input.costPrice = fields.value("costPrice").toString();
    // The default applies only when the key is missing; a quantity the user emptied is passed on
    // empty and left to the validation.
    input.quantity = fields.value("quantity", QStringLiteral("1")).toString();
    input.minStock = fields.value("minStock").toString();
    input.description = fields.value("description").toString();
    input.storefront = fields.value("storefront").toBool();
    // Without a unit in the map the default of QuickProductInput stands.
    if (fields.contains("unit")) input.unit = fields.value("unit").toString();
    // A category named in the map wins over the one chosen in the dropdown.
    if (const QString c = fields.value("categoryId").toString(); !c.isEmpty())
        input.categoryId = c;
    else
        input.categoryId = m_categoryId;

    // The barcode verdict takes part in the validation. The result also carries the values that
    // runSave() stores, so the texts are not parsed again.
    const QuickProductCheck check = checkQuickProduct(input, m_check);
    if (!check.error.isEmpty()) {
        emit error(check.error);
        return;
    }
    const ArrivalSession session = scope().read(arrivalSessionProvider);
    if (session.companyId.isEmpty()) {
        emit error(QStringLiteral("Ошибка сессии. Нет companyId."));
        return;
    }
    if (session.warehouseId.isEmpty()) {
        emit error(QStringLiteral("Не выбран склад."));
        return;
    }
    runSave(input, check.values, session.companyId, session.warehouseId);
}

void QuickCreateProductController::runSave(QuickProductInput input, QuickProductValues values,
                                           QString companyId, QString warehouseId) {
    // Raised before the task starts, so a second save() during the upload returns at once.
    m_saving = true;
    emit savingChanged();
    const auto repository = scope().read(arrivalRepositoryProvider);
    std::shared_ptr<StorageRepository> storage;
    // Storage is requested only when there is a photo to upload; otherwise the null pointer tells
    // storeProduct() to skip that step.
    if (!m_photoPath.isEmpty()) storage = scope().read(storageRepositoryProvider);
    const QString photo = m_photoPath;
    const QString extension = m_photoExtension;
    tasks().run(storeProduct(repository, storage, photo, extension, input, values, companyId, warehouseId),
                [this, quantity = values.quantity](Stored stored) {
                    // Only a failure lowers m_saving. After a success it stays set, so the same
                    // form does not store its product twice.
                    if (!stored.failure.isNull()) {
                        m_saving = false;
                        emit savingChanged();
                        emit error(QStringLiteral("Ошибка сохранения: ") + stored.failure);
                        return;
                    }
                    // The product list is invalidated and m_result filled before created() is
                    // emitted, so a handler of that signal can already use result().
                    m_container->invalidate(arrivalAllProductsProvider);
                    m_result = CreateProductResult{stored.product, quantity};
                    emit created(stored.product.id(), quantity);
                });
}

}  // namespace velkaro::arrival
