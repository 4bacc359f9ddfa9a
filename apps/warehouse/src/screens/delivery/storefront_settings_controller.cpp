/*
 * Backs the form for a warehouse's storefront: pictures, description, working hours, store kinds
 * and the images of product categories. Free functions build the backend queries, and coroutines
 * run them and turn exceptions into result fields, which the controller's callbacks apply to its
 * state before emitting signals. Attaching starts three separate loads; edits then stay in members
 * until save() writes the settings row and, if the kinds were read in full, the kind links and
 * their local copy. Category images take another path: they are uploaded and stored as soon as
 * they are picked.
 */
#include "screens/delivery/storefront_settings_controller.h"

#include "common/error_text.h"
#include "data/backend/supabase.h"
#include "data/storage/supabase_storage_helper.h"
#include "providers/auth_provider.h"
#include "providers/kitchen_mode_provider.h"
#include "providers/storefront_settings_repository_provider.h"
#include "screens/common/picked_photos.h"
#include "utils/snack_bar.h"

#include <QFileInfo>
#include <QHash>
#include <QJsonObject>
#include <QLoggingCategory>

#include <exception>

namespace velkaro::delivery {

namespace {

// Load failures are reported in this category alone; failed picks, uploads and saves also reach
// the user through a snack bar.
Q_LOGGING_CATEGORY(lcStorefront, "velkaro.delivery.storefront")

const QString kSettingsTable = QStringLiteral("delivery_settings");
// Each row pairs a warehouse_id with a store_category_id, so a warehouse's chosen kinds are the
// set of its rows here.
const QString kLinks = QStringLiteral("warehouse_store_categories");

// Passed to reencodePickedPhoto before a picture is kept or uploaded; pickImage chooses between
// the first two by its logo flag.
constexpr PhotoLimits kLogoLimits{512, 512, 85};
constexpr PhotoLimits kBannerLimits{1920, 1080, 85};
constexpr PhotoLimits kCategoryLimits{800, 800, 85};

// No row and no error means the warehouse has no settings yet, and the form keeps its defaults.
struct CurrentLoad {
    std::optional<QJsonObject> row;
    QString error;
};

// The flags tell "read and empty" from "not read". Both must be true before a save may replace the
// links: an unread choice looks like an empty one, and saving it would delete the stored links.
struct KindsLoad {
    QJsonArray kinds;
    QStringList chosen;
    bool kindsRead = false;
    bool linksRead = false;
};

// On success the addresses are those the save ended with, whether newly uploaded or passed in
// unchanged, so the controller can assign them without checking which picture was replaced.
struct StorefrontSave {
    QString error;  // empty: saved
    std::optional<QString> logoUrl, bannerUrl;
};

struct Outcome {
    QString error;  // empty: done
};

// Kept out of the coroutines: this compiler cannot place a string literal's array in a coroutine frame.
PostgrestQuery currentQuery(SupabaseClient* client, const QString& warehouseId) {
    // The filters below change this object in place, which is why their return values can be
    // dropped and the query returned by name.
    PostgrestQuery query =
        client->from(kSettingsTable).select(QStringLiteral("logo_url, banner_url, description, work_start, work_end, is_24h"));
    query.eq(QStringLiteral("warehouse_id"), warehouseId).maybeSingle();
    return query;
}

PostgrestQuery kindsQuery(SupabaseClient* client) {
    PostgrestQuery query = client->from(QStringLiteral("store_categories")).select();
    query.order(QStringLiteral("sort_order"), false, false);
    return query;
}

PostgrestQuery linksQuery(SupabaseClient* client, const QString& warehouseId) {
    PostgrestQuery query = client->from(kLinks).select(QStringLiteral("store_category_id"));
    query.eq(QStringLiteral("warehouse_id"), warehouseId);
    return query;
}

// Conflicts are resolved on warehouse_id, so the first save creates the warehouse's row and later
// ones update that same row.
PostgrestQuery upsertQuery(SupabaseClient* client, const QJsonObject& row) {
    return client->from(kSettingsTable).upsert(row, {.onConflict = QStringLiteral("warehouse_id")});
}

PostgrestQuery insertLinksQuery(SupabaseClient* client, const QJsonArray& rows) {
    return client->from(kLinks).insert(rows);
}

// Deletes the warehouse's links whose kind is not in keep. With an empty keep the second filter is
// left out, so the warehouse loses its links altogether, which is what a save with nothing chosen
// means. The warehouse filter must stay in both cases, or links of other warehouses would match
// too.
PostgrestQuery deleteOtherLinksQuery(SupabaseClient* client, const QString& warehouseId, const QStringList& keep) {
    PostgrestQuery query = client->from(kLinks).remove();
    query.eq(QStringLiteral("warehouse_id"), warehouseId);
    if (!keep.isEmpty()) {
        QVariantList values;
        for (const QString& id : keep) values << id;
        query.notFilter(QStringLiteral("store_category_id"), QStringLiteral("in"), values);
    }
    return query;
}

QStringList idsOf(const QJsonArray& rows) {
    QStringList ids;
    for (const QJsonValue& row : rows) ids << row.toObject().value(QLatin1String("store_category_id")).toString();
    return ids;
}

// The id is taken by value because a coroutine outlives the call that starts it; a reference could
// dangle after the first suspension. The same holds for the other coroutines here.
QCoro::Task<CurrentLoad> fetchCurrent(SupabaseClient* client, QString warehouseId) {
    CurrentLoad result;
    try {
        const QJsonValue row = co_await currentQuery(client, warehouseId).execute();
        // A missing row does not arrive as an object, so the optional stays empty and is not
        // treated as an error.
        if (row.isObject()) result.row = row.toObject();
    } catch (const std::exception& e) {
        result.error = errorText(e);
    }
    co_return result;
}

// Reads the list of kinds first, then the warehouse's links. Each step has its own catch, so a
// failure on the links still returns the kinds for display, with linksRead left false.
QCoro::Task<KindsLoad> fetchKinds(SupabaseClient* client, std::optional<QString> warehouseId) {
    KindsLoad result;
    try {
        result.kinds = (co_await kindsQuery(client).execute()).toArray();
        result.kindsRead = true;
        qCDebug(lcStorefront).noquote() << QStringLiteral("📂 Loaded %1 store categories").arg(result.kinds.size());
    } catch (const std::exception& e) {
        qCWarning(lcStorefront).noquote() << QStringLiteral("Load categories error: ") + errorText(e);
        // Without the kinds there is nothing to show the choice against, so the links are not
        // asked for and both flags stay false.
        co_return result;
    }
    // With no warehouse selected the kinds are still returned, but linksRead stays false and the
    // choice counts as unknown.
    if (!warehouseId) co_return result;
    try {
        result.chosen = idsOf((co_await linksQuery(client, *warehouseId).execute()).toArray());
        result.linksRead = true;
        qCDebug(lcStorefront).noquote()
            << QStringLiteral("✅ Loaded %1 saved store category links").arg(result.chosen.size());
    } catch (const std::exception& e) {
        qCWarning(lcStorefront).noquote() << QStringLiteral("Load warehouse_store_categories: ") + errorText(e);
    }
    co_return result;
}

// The warehouse's kinds become `chosen` without a moment in which it has none of those it keeps:
// the missing ones are added first, then the others go.
QCoro::Task<> replaceKinds(SupabaseClient* client, QString warehouseId, QStringList chosen) {
    // The links are read again here instead of relying on what the form loaded, since they may
    // have changed in between. With a and b stored and b and c chosen, c is inserted, then the
    // delete keeps b and c and removes a.
    const QStringList stored = idsOf((co_await linksQuery(client, warehouseId).execute()).toArray());
    QJsonArray added;
    for (const QString& id : chosen)
        if (!stored.contains(id))
            added.append(QJsonObject{{QStringLiteral("warehouse_id"), warehouseId},
                                     {QStringLiteral("store_category_id"), id}});
    // If the insert throws, the delete below is not reached and the old links stay as they were.
    if (!added.isEmpty()) co_await insertLinksQuery(client, added).execute();
    co_await deleteOtherLinksQuery(client, warehouseId, chosen).execute();
    qCDebug(lcStorefront).noquote() << QStringLiteral("✅ Saved %1 store categories").arg(chosen.size());
}

// Runs the steps in order of dependence: uploads, settings row, kind links, local kinds. An
// exception from any step but the last skips the rest and comes back as the error; steps already
// done are not rolled back. Hence a failed upload leaves the row untouched, while a failure on the
// links is reported after the row has been written.
QCoro::Task<StorefrontSave> saveStorefront(SupabaseClient* client,
                                           std::shared_ptr<StorefrontSettingsRepository> repository,
                                           QString warehouseId, QJsonObject row, QString logoFile,
                                           std::optional<QString> logoUrl, QString bannerFile,
                                           std::optional<QString> bannerUrl, bool replaceStoreKinds,
                                           QStringList chosen) {
    StorefrontSave result;
    try {
        // A picked file replaces the address passed in; without one the stored address goes back
        // into the row unchanged.
        if (!logoFile.isEmpty()) logoUrl = co_await SupabaseStorageHelper::uploadImage(logoFile, client);
        if (!bannerFile.isEmpty()) bannerUrl = co_await SupabaseStorageHelper::uploadImage(bannerFile, client);
        // A picture neither stored nor picked is left out, so one set meanwhile elsewhere stays.
        if (logoUrl) row.insert(QStringLiteral("logo_url"), *logoUrl);
        if (bannerUrl) row.insert(QStringLiteral("banner_url"), *bannerUrl);
        co_await upsertQuery(client, row).execute();
        result.logoUrl = logoUrl;
        result.bannerUrl = bannerUrl;
        // False when the kinds or links could not be read; the stored links are then left alone
        // and the rest of the save still counts.
        if (replaceStoreKinds) {
            co_await replaceKinds(client, warehouseId, chosen);
            // Kitchen mode reads the local kinds too; a failure here leaves the backend's answer to it.
            try {
                // The repository is null when save() could not obtain it, and the local copy is
                // then skipped. This inner catch keeps a local failure from turning a save the
                // backend accepted into an error.
                if (repository) co_await repository->replaceLocalStoreKinds(warehouseId, chosen);
            } catch (const std::exception& e) {
                qCWarning(lcStorefront).noquote() << "local store categories not written:" << errorText(e);
            }
        }
    } catch (const std::exception& e) {
        qCWarning(lcStorefront).noquote() << QStringLiteral("Save storefront error: ") + errorText(e);
        result.error = errorText(e);
    }
    co_return result;
}

// A failed read is logged and gives no rows, so the caller handles it like an empty list.
QCoro::Task<Rows> readProductCategories(std::shared_ptr<StorefrontSettingsRepository> repository,
                                        QString companyId) {
    Rows rows;
    try {
        rows = co_await repository->productCategories(companyId);
        qCDebug(lcStorefront).noquote()
            << QStringLiteral("📂 Loaded %1 product categories from local DB").arg(rows.size());
    } catch (const std::exception& e) {
        qCWarning(lcStorefront).noquote() << QStringLiteral("Load product categories error: ") + errorText(e);
    }
    co_return rows;
}

// Ends in its own catch because it is started without a callback: nobody waits for its result, and
// a failure is only logged.
QCoro::Task<> sendMissing(std::shared_ptr<StorefrontSettingsRepository> repository, QString companyId, Rows rows) {
    try {
        const int queued = co_await repository->sendMissingCategories(companyId, rows);
        if (queued > 0) qCDebug(lcStorefront) << "categories queued for the backend:" << queued;
    } catch (const std::exception& e) {
        qCWarning(lcStorefront).noquote() << QStringLiteral("Load product categories error: ") + errorText(e);
    }
}

// The address is stored on the category after the upload has returned it, so a failed upload
// leaves the category's present image in place.
QCoro::Task<Outcome> uploadCategoryImage(SupabaseClient* client,
                                         std::shared_ptr<StorefrontSettingsRepository> repository,
                                         QString categoryId, QString file) {
    Outcome result;
    try {
        const QString url = co_await SupabaseStorageHelper::uploadImage(file, client);
        co_await repository->setCategoryImage(categoryId, url);
    } catch (const std::exception& e) {
        result.error = errorText(e);
    }
    co_return result;
}

// JSON null, a missing key and values of other types become an empty string.
QString textOf(const QJsonValue& value) {
    return value.isString() ? value.toString() : QString();
}

// An empty address counts as no picture, so saveStorefront leaves the column out of the row
// instead of writing an empty string.
std::optional<QString> urlOf(const QJsonValue& value) {
    if (!value.isString() || value.toString().isEmpty()) return std::nullopt;
    return value.toString();
}

}  // namespace

// Reads the hour and minute from the first two parts and ignores what follows: "09:30:00" gives 9
// and 30. Text without a colon, parts that are not numbers, and values out of range, such as
// "24:00", give nothing, and the caller keeps the time it had.
std::optional<std::pair<int, int>> storefrontTime(const QString& stored) {
    if (!stored.contains(QLatin1Char(':'))) return std::nullopt;
    const QStringList parts = stored.split(QLatin1Char(':'));
    bool hourOk = false, minuteOk = false;
    const int hour = parts.value(0).trimmed().toInt(&hourOk);
    const int minute = parts.value(1).trimmed().toInt(&minuteOk);
    if (!hourOk || !minuteOk || hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
    return std::pair{hour, minute};
}

// Pads both numbers to two digits, so 9 and 5 give "09:05", which storefrontTime reads back as the
// same pair.
QString storefrontTimeText(int hour, int minute) {
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

// Maps the icon key stored with a kind to the name of the icon to draw. The table is built once,
// on the first call, and an unknown key falls back to the storefront icon, so a kind added on the
// backend still gets one.
QString storeKindIcon(const QString& key) {
    static const QHash<QString, QString> icons{
        {QStringLiteral("pharmacy"), QStringLiteral("local_pharmacy")},
        {QStringLiteral("tech"), QStringLiteral("devices")},
        {QStringLiteral("food"), QStringLiteral("fastfood")},
        {QStringLiteral("grocery"), QStringLiteral("shopping_basket")},
        {QStringLiteral("clothing"), QStringLiteral("checkroom")},
        {QStringLiteral("home"), QStringLiteral("home")},
        {QStringLiteral("beauty"), QStringLiteral("face_retouching")},
        {QStringLiteral("sports"), QStringLiteral("sports_soccer")},
        {QStringLiteral("books"), QStringLiteral("menu_book")},
        {QStringLiteral("toys"), QStringLiteral("smart_toy")},
        {QStringLiteral("flowers"), QStringLiteral("local_florist")},
        {QStringLiteral("pets"), QStringLiteral("pets")},
        {QStringLiteral("auto"), QStringLiteral("car")},
        {QStringLiteral("store"), QStringLiteral("storefront")},
        {QStringLiteral("cafe"), QStringLiteral("local_cafe")},
        {QStringLiteral("restaurant"), QStringLiteral("restaurant")},
    };
    return icons.value(key, QStringLiteral("storefront"));
}

StorefrontSettingsController::StorefrontSettingsController(QObject* parent) : ScreenController(parent) {}

// The loads run independently and each announces its end with its own signal; they may finish in
// any order. The loading flag follows the first one alone.
void StorefrontSettingsController::attached(vx::ProviderContainer*) {
    loadCurrent();
    loadKinds();
    loadProductCategories();
}

// A freshly picked file wins over the stored address, so the form previews the choice before it is
// saved. logoSource follows the same rule.
QUrl StorefrontSettingsController::bannerSource() const {
    return photoSource(!m_bannerFile.isEmpty() ? m_bannerFile : m_bannerUrl.value_or(QString()));
}

QUrl StorefrontSettingsController::logoSource() const {
    return photoSource(!m_logoFile.isEmpty() ? m_logoFile : m_logoUrl.value_or(QString()));
}

// The limit is applied before the comparison, so typing past it changes nothing and emits nothing.
// loadCurrent cuts the stored text to the same length.
void StorefrontSettingsController::setDescription(const QString& text) {
    const QString cut = text.left(kDescriptionLimit);
    if (cut == m_description) return;
    m_description = cut;
    emit changed();
}

void StorefrontSettingsController::setAllDay(bool on) {
    if (on == m_allDay) return;
    m_allDay = on;
    emit changed();
}

// Out-of-range values are ignored without a signal. The order of opening and closing is not
// checked, so hours that run past midnight, such as 22:00 to 06:00, are accepted.
void StorefrontSettingsController::setOpenTime(int hour, int minute) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return;
    m_open = {hour, minute};
    emit changed();
}

void StorefrontSettingsController::setCloseTime(int hour, int minute) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return;
    m_close = {hour, minute};
    emit changed();
}

// Built anew on each call from the kinds and the chosen set, so toggleKind needs only to change
// the set and emit changed(). A kind without a text icon is given the "store" key.
QVariantList StorefrontSettingsController::storeKinds() const {
    QVariantList out;
    for (const QJsonValue& value : m_kinds) {
        const QJsonObject kind = value.toObject();
        const QString id = textOf(kind.value(QLatin1String("id")));
        const QJsonValue icon = kind.value(QLatin1String("icon"));
        out << QVariantMap{{QStringLiteral("id"), id},
                           {QStringLiteral("name"), textOf(kind.value(QLatin1String("name")))},
                           {QStringLiteral("icon"), storeKindIcon(icon.isString() ? icon.toString() : QStringLiteral("store"))},
                           {QStringLiteral("chosen"), m_chosen.contains(id)}};
    }
    return out;
}

QStringList StorefrontSettingsController::chosenKinds() const {
    // In the kinds' order, so what is written is the same from one save to the next.
    QStringList ids;
    for (const QJsonValue& value : m_kinds) {
        const QString id = textOf(value.toObject().value(QLatin1String("id")));
        if (m_chosen.contains(id)) ids << id;
    }
    // Chosen ids missing from the list of kinds are kept at the end, because replaceKinds deletes
    // links that are not passed to it. With kinds a, b, c and a choice of c, x, a the result is a,
    // c, x.
    for (const QString& id : m_chosen)
        if (!ids.contains(id)) ids << id;
    return ids;
}

void StorefrontSettingsController::toggleKind(const QString& id) {
    if (m_chosen.contains(id))
        m_chosen.remove(id);
    else
        m_chosen.insert(id);
    emit changed();
}

void StorefrontSettingsController::loadCurrent() {
    const std::optional<QString> warehouse = m_container->read(selectedWarehouseIdProvider);
    // Without a warehouse there is nothing to ask for, but loading must still end and be
    // announced, or whoever waits for currentLoaded would wait forever.
    if (!warehouse) {
        m_loading = false;
        emit changed();
        emit currentLoaded();
        return;
    }
    tasks().run(fetchCurrent(m_container->read(supabaseClientProvider), *warehouse), [this](const CurrentLoad& result) {
        if (!result.error.isEmpty())
            qCWarning(lcStorefront).noquote() << QStringLiteral("Load storefront settings: ") + result.error;
        // Empty both after an error and when there is no row; the fields then keep their values,
        // and the lines after this block still end the loading.
        if (const auto& row = result.row) {
            m_logoUrl = urlOf(row->value(QLatin1String("logo_url")));
            m_bannerUrl = urlOf(row->value(QLatin1String("banner_url")));
            m_description = textOf(row->value(QLatin1String("description"))).left(kDescriptionLimit);
            m_allDay = row->value(QLatin1String("is_24h")).toBool(false);
            // A missing or unreadable time leaves the present one in place, and the two times are
            // judged separately.
            if (const auto open = storefrontTime(textOf(row->value(QLatin1String("work_start"))))) m_open = *open;
            if (const auto close = storefrontTime(textOf(row->value(QLatin1String("work_end"))))) m_close = *close;
        }
        m_loading = false;
        emit changed();
        emit currentLoaded();
    });
}

void StorefrontSettingsController::loadKinds() {
    tasks().run(fetchKinds(m_container->read(supabaseClientProvider), m_container->read(selectedWarehouseIdProvider)),
                [this](const KindsLoad& result) {
                    m_kinds = result.kinds;
                    m_chosen = QSet<QString>(result.chosen.begin(), result.chosen.end());
                    // Handed to saveStorefront as the permission to replace links. It is false
                    // after any failed read and when no warehouse was selected.
                    m_kindsKnown = result.kindsRead && result.linksRead;
                    emit changed();
                    emit kindsLoaded();
                });
}

void StorefrontSettingsController::loadProductCategories() {
    const std::optional<Company> company = m_container->read(currentCompanyProvider);
    if (!company) {
        emit categoriesLoaded();
        return;
    }
    // Numbers this load so that its answer can be recognised as outdated. If a reload starts as
    // number 2 while number 1 is still running, the answer to 1 is dropped on arrival, with
    // neither a signal nor a sync.
    const quint64 number = ++m_categoriesSerial;
    const auto repository = m_container->read(storefrontSettingsRepositoryProvider);
    const QString companyId = company->id();
    tasks().run(readProductCategories(repository, companyId), [this, number, repository, companyId](const Rows& rows) {
        if (number != m_categoriesSerial) return;
        m_categories.clear();
        for (const Row& row : rows) {
            const QVariant image = row.value(QStringLiteral("image_url"));
            m_categories << QVariantMap{{QStringLiteral("id"), row.value(QStringLiteral("id")).toString()},
                                        {QStringLiteral("name"), row.value(QStringLiteral("name")).toString()},
                                        {QStringLiteral("image"), photoSource(image.toString())}};
        }
        emit changed();
        emit categoriesLoaded();
        // Started once the list is on screen, with the same rows, so queueing categories for the
        // backend does not delay showing them.
        tasks().run(sendMissing(repository, companyId, rows));
    });
}

// Keeps only the path of the re-encoded copy; nothing is uploaded until save(). A failed pick
// returns before the assignment, so an earlier choice survives it.
void StorefrontSettingsController::pickImage(const QUrl& file, bool logo) {
    if (file.isEmpty() || !m_container) return;  // a cancelled pick
    // A url that is not a local file is kept whole as text, since toLocalFile() would return an
    // empty string for it.
    const QString path = file.isLocalFile() ? file.toLocalFile() : file.toString();
    if (!QFileInfo::exists(path)) {
        showErrorSnackBar(m_container, QStringLiteral("Файл не найден"));
        return;
    }
    const PickedPhoto photo = reencodePickedPhoto(path, logo ? kLogoLimits : kBannerLimits);
    if (!photo.error.isEmpty()) {
        qCWarning(lcStorefront).noquote() << QStringLiteral("Pick image: ") + photo.error;
        showErrorSnackBar(m_container, QStringLiteral("Ошибка выбора изображения: ") + photo.error);
        return;
    }
    (logo ? m_logoFile : m_bannerFile) = photo.path;
    emit changed();
}

void StorefrontSettingsController::pickCategoryImage(const QString& categoryId, const QUrl& file) {
    if (file.isEmpty() || !m_container) return;
    const QString path = file.isLocalFile() ? file.toLocalFile() : file.toString();
    if (!QFileInfo::exists(path)) return;
    const PickedPhoto photo = reencodePickedPhoto(path, kCategoryLimits);
    if (!photo.error.isEmpty()) {
        qCWarning(lcStorefront).noquote() << QStringLiteral("Pick category image: ") + photo.error;
        showErrorSnackBar(m_container, QStringLiteral("Ошибка: ") + photo.error);
        return;
    }
    showInfoSnackBar(*m_container, QStringLiteral("Загрузка..."));
    // The image goes up right away and does not depend on save(); the ids and the path are copied
    // into the coroutine.
    tasks().run(uploadCategoryImage(m_container->read(supabaseClientProvider),
                                    m_container->read(storefrontSettingsRepositoryProvider), categoryId, photo.path),
                [this](const Outcome& result) {
                    if (result.error.isEmpty()) {
                        showInfoSnackBar(*m_container, QStringLiteral("Изображение обновлено"));
                        // The new address was written through the repository, so reading the
                        // categories again is what brings it into the list.
                        loadProductCategories();
                    } else {
                        qCWarning(lcStorefront).noquote() << QStringLiteral("Pick category image: ") + result.error;
                        showErrorSnackBar(m_container, QStringLiteral("Ошибка: ") + result.error);
                    }
                    emit categoryImageEnded(result.error.isEmpty());
                });
}

// Collects the form into one row and starts saveStorefront with copies of the present state; edits
// made while it runs are not part of that save. The m_saving check keeps a second press from
// starting another one.
void StorefrontSettingsController::save() {
    if (!m_container || m_saving) return;
    const std::optional<QString> warehouse = m_container->read(selectedWarehouseIdProvider);
    if (!warehouse) return;
    m_saving = true;
    emit changed();
    // The picture addresses are missing on purpose: saveStorefront adds them after the uploads.
    // Saving also sets is_active to true, whatever it was before.
    const QJsonObject row{
        {QStringLiteral("warehouse_id"), *warehouse},
        {QStringLiteral("description"), m_description.trimmed()},
        {QStringLiteral("is_active"), true},
        {QStringLiteral("work_start"), openText()},
        {QStringLiteral("work_end"), closeText()},
        {QStringLiteral("is_24h"), m_allDay},
    };
    // Stays null if the provider throws. The backend part can do without it, so the save goes on
    // and just skips the local kinds.
    std::shared_ptr<StorefrontSettingsRepository> repository;
    try {
        repository = m_container->read(storefrontSettingsRepositoryProvider);
    } catch (const std::exception& e) {
        qCWarning(lcStorefront).noquote() << "no local store:" << errorText(e);
    }
    tasks().run(saveStorefront(m_container->read(supabaseClientProvider), repository, *warehouse, row, m_logoFile,
                               m_logoUrl, m_bannerFile, m_bannerUrl, m_kindsKnown, chosenKinds()),
                [this](const StorefrontSave& result) {
                    // Whatever reached the backend of the kinds, kitchen mode asks it again.
                    m_container->invalidate(isKitchenModeProvider);
                    // Lowered on success and failure alike; otherwise the guard at the top of
                    // save() would refuse further attempts.
                    m_saving = false;
                    if (result.error.isEmpty()) {
                        // The uploaded pictures become the stored ones and the picked files are
                        // forgotten, so the next save does not upload them again. After a failure
                        // the files are kept and a retry sends them anew.
                        m_logoUrl = result.logoUrl;
                        m_bannerUrl = result.bannerUrl;
                        m_logoFile.clear();
                        m_bannerFile.clear();
                        showInfoSnackBar(*m_container, QStringLiteral("Витрина обновлена!"));
                        emit changed();
                        emit saveEnded(true);
                        emit closeRequested();
                        return;
                    }
                    // The form stays open with its edits, since closeRequested is emitted on
                    // success alone.
                    showErrorSnackBar(m_container, QStringLiteral("Ошибка сохранения: ") + result.error);
                    emit changed();
                    emit saveEnded(false);
                });
}

}  // namespace velkaro::delivery
