#include "data/auth_repository.h"

#include "data/backend/backend_error.h"
#include "data/sync/supabase_sync.h"
#include "models/record_json.h"

#include <QJsonArray>
#include <QSet>
#include <QUuid>

#include <stdexcept>

namespace velkaro {

Q_LOGGING_CATEGORY(lcAuth, "velkaro.auth")

const QStringList& allPermissionKeys() {
    static const QStringList keys{QStringLiteral("dashboard"),       QStringLiteral("sales"),
                                  QStringLiteral("income"),          QStringLiteral("transfer"),
                                  QStringLiteral("audit"),           QStringLiteral("write_offs"),
                                  QStringLiteral("inventory"),       QStringLiteral("services"),
                                  QStringLiteral("clients"),         QStringLiteral("employees"),
                                  QStringLiteral("reports"),         QStringLiteral("settings"),
                                  QStringLiteral("delivery_orders"), QStringLiteral("delivery_settings"),
                                  QStringLiteral("trivo_catalog")};
    return keys;
}

QString signInModeToString(SignInMode mode) {
    return mode == SignInMode::Owner ? QStringLiteral("owner") : QStringLiteral("employee");
}

std::optional<SignInMode> signInModeFromString(const QString& text) {
    if (text == QLatin1String("owner")) return SignInMode::Owner;
    if (text == QLatin1String("employee")) return SignInMode::Employee;
    return std::nullopt;
}

SignInSession SignInSession::fromJson(const QJsonObject& json) {
    SignInSession s;
    const auto mode = signInModeFromString(json.value(QStringLiteral("mode")).toString());
    if (!mode) throw std::runtime_error("sign-in answer without a mode");
    s.mode = *mode;
    if (const QJsonValue c = json.value(QStringLiteral("company")); c.isObject())
        s.company = Company::fromJson(c.toObject());
    if (const QJsonValue e = json.value(QStringLiteral("employee")); e.isObject())
        s.employee = Employee::fromJson(e.toObject());
    if (const QJsonValue r = json.value(QStringLiteral("role")); r.isObject())
        s.role = Role::fromJson(r.toObject());
    for (const QJsonValue w : json.value(QStringLiteral("warehouses")).toArray())
        s.warehouses << Warehouse::fromJson(w.toObject());
    s.token = json.value(QStringLiteral("token")).toString();
    s.expiresAt = qint64(json.value(QStringLiteral("expires_at")).toDouble());
    if (s.token.isEmpty()) throw std::runtime_error("sign-in answer without a token");
    if (s.mode == SignInMode::Employee && !s.employee)
        throw std::runtime_error("sign-in answer without employee");
    return s;
}

AuthRepository::AuthRepository(SupabaseClient* client, PowerSyncDb* db, UuidGenerator uuid)
    : m_client(client), m_db(db), m_uuid(std::move(uuid)) {
    if (!m_uuid) m_uuid = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); };
    m_now = [] { return QDateTime::currentDateTime(); };
}

QString AuthRepository::nowText() const {
    return json::formatDateTime(m_now());
}

QCoro::Task<SignInOutcome> AuthRepository::callSignIn(QString function, QJsonObject args, QString logPrefix) {
    SignInOutcome outcome;
    try {
        const QJsonValue answer = co_await m_client->rpc(function, args).execute();
        if (!answer.isObject()) {
            outcome.status = SignInOutcome::Rejected;
            co_return outcome;
        }
        outcome.session = SignInSession::fromJson(answer.toObject());
        outcome.status = SignInOutcome::Signed;
    } catch (const BackendError& e) {
        // An expired or foreign token is refused before the function runs: the session is over.
        outcome.status =
            (e.status() == 401 || e.status() == 403) ? SignInOutcome::Rejected : SignInOutcome::Failed;
        qCWarning(lcAuth).noquote() << logPrefix << e.text();
    } catch (const std::exception& e) {
        qCWarning(lcAuth).noquote() << logPrefix << e.what();
    }
    co_return outcome;
}

QCoro::Task<SignInOutcome> AuthRepository::verifyByNameAndPassword(QString login, QString pin) {
    // A sign-in never goes out with the previous session's token.
    m_client->clearSessionToken();
    QJsonObject args;
    args.insert(QStringLiteral("p_login"), login);
    args.insert(QStringLiteral("p_pin"), pin);
    co_return co_await callSignIn(QStringLiteral("sign_in_employee"), args,
                                  QStringLiteral("Error verifying key+pin: "));
}

QCoro::Task<SignInOutcome> AuthRepository::verifyOwner(QString login, QString password) {
    m_client->clearSessionToken();
    QJsonObject args;
    args.insert(QStringLiteral("p_login"), login);
    args.insert(QStringLiteral("p_password"), password);
    co_return co_await callSignIn(QStringLiteral("sign_in_owner"), args,
                                  QStringLiteral("Error verifying owner: "));
}

QCoro::Task<SignInOutcome> AuthRepository::refreshSession() {
    if (!m_client->hasSessionToken()) co_return SignInOutcome{SignInOutcome::Rejected, std::nullopt};
    co_return co_await callSignIn(QStringLiteral("refresh_session"), {},
                                  QStringLiteral("Error renewing session: "));
}

QCoro::Task<std::optional<Role>> AuthRepository::getRole(QString roleId) {
    try {
        const QJsonValue row = co_await m_client->from(QStringLiteral("roles"))
                                   .select()
                                   .eq("id", roleId)
                                   .maybeSingle()
                                   .execute();
        if (!row.isObject()) co_return std::nullopt;
        co_return Role::fromJson(row.toObject());
    } catch (const std::exception& e) {
        qCWarning(lcAuth).noquote() << "Error fetching role: " << e.what();
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<Company>> AuthRepository::getCompanyById(QString companyId) {
    try {
        const QJsonValue row = co_await m_client->from(QStringLiteral("companies"))
                                   .select()
                                   .eq("id", companyId)
                                   .maybeSingle()
                                   .execute();
        if (!row.isObject()) co_return std::nullopt;
        co_return Company::fromJson(row.toObject());
    } catch (const std::exception& e) {
        qCWarning(lcAuth).noquote() << "Error fetching company: " << e.what();
    }
    co_return std::nullopt;
}

QCoro::Task<QList<Warehouse>> AuthRepository::getWarehouses(QString companyId,
                                                            std::optional<QStringList> allowedIds) {
    const bool restricted = allowedIds && !allowedIds->isEmpty();
    if (m_db) {
        try {
            QString sql = QStringLiteral("SELECT * FROM warehouses WHERE organization_id = ?");
            QVariantList params{companyId};
            if (restricted) {
                QStringList marks;
                for (const QString& id : *allowedIds) {
                    marks << QStringLiteral("?");
                    params << id;
                }
                sql += QStringLiteral(" AND id IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
            }
            sql += QStringLiteral(" ORDER BY name");
            const Rows rows = co_await m_db->getAll(sql, params);
            if (!rows.isEmpty()) {
                QList<Warehouse> out;
                for (const Row& row : rows) out << Warehouse::fromJson(row);
                co_return out;
            }
        } catch (const std::exception& e) {
            qCWarning(lcAuth).noquote() << "PowerSync local DB error: " << e.what();
        }
    }
    try {
        PostgrestQuery q =
            m_client->from(QStringLiteral("warehouses")).select().eq("organization_id", companyId);
        if (restricted) {
            QVariantList ids;
            for (const QString& id : *allowedIds) ids << id;
            q.in(QStringLiteral("id"), ids);
        }
        q.order(QStringLiteral("name"), false, false);
        const QJsonArray rows = co_await q.fetchAll();
        QList<Warehouse> out;
        for (const QJsonValue row : rows) out << Warehouse::fromJson(row.toObject());
        co_return out;
    } catch (const std::exception& e) {
        qCWarning(lcAuth).noquote() << "Error fetching warehouses: " << e.what();
    }
    co_return QList<Warehouse>{};
}

QCoro::Task<std::optional<Role>> AuthRepository::upsertRole(Role role) {
    try {
        const QJsonValue row = co_await m_client->from(QStringLiteral("roles"))
                                   .upsert(role.toJson())
                                   .select()
                                   .single()
                                   .execute();
        co_return Role::fromJson(row.toObject());
    } catch (const std::exception& e) {
        qCWarning(lcAuth).noquote() << "Error upserting role: " << e.what();
    }
    co_return std::nullopt;
}

QCoro::Task<bool> AuthRepository::deleteRole(QString roleId) {
    try {
        co_await m_client->from(QStringLiteral("roles")).remove().eq("id", roleId).execute();
        co_return true;
    } catch (const std::exception& e) {
        qCWarning(lcAuth).noquote() << "Error deleting role: " << e.what();
    }
    co_return false;
}

QCoro::Task<bool> AuthRepository::setRolePin(QString roleId, QString pin) {
    try {
        QJsonObject args;
        args.insert(QStringLiteral("p_role_id"), roleId);
        args.insert(QStringLiteral("p_pin"), pin);
        co_await m_client->rpc(QStringLiteral("set_role_pin"), args).execute();
        co_return true;
    } catch (const std::exception& e) {
        qCWarning(lcAuth).noquote() << "Error setting role PIN: " << e.what();
    }
    co_return false;
}

QCoro::Task<std::optional<bool>> AuthRepository::isLoginTaken(QString login) {
    try {
        QJsonObject args;
        args.insert(QStringLiteral("p_login"), login);
        const QJsonValue answer = co_await m_client->rpc(QStringLiteral("is_login_taken"), args).execute();
        if (answer.isBool()) co_return answer.toBool();
    } catch (const std::exception& e) {
        qCWarning(lcAuth).noquote() << "Error checking login: " << e.what();
    }
    co_return std::nullopt;
}

// ---- the warehouse structure ----

namespace {

QVariant orNull(const std::optional<QString>& v) {
    return v ? QVariant(*v) : QVariant();
}
QVariant orNull(const std::optional<double>& v) {
    return v ? QVariant(*v) : QVariant();
}
QVariant orDefault(const QVariant& v, const QVariant& fallback) {
    return (!v.isValid() || v.isNull()) ? fallback : v;
}

PowerSyncDb& requireDb(PowerSyncDb* db) {
    if (!db) throw std::runtime_error("no local database");
    return *db;
}

const QString kInsertCopy = QStringLiteral(
    "INSERT INTO products (id, company_id, warehouse_id, category_id, name, sku, barcode, description, "
    "cost_price, selling_price, quantity, unit, min_stock, max_stock, stock_zone, image_url, is_public, "
    "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
const QStringList kCopyColumns{"id",        "company_id", "warehouse_id", "category_id", "name",
                               "sku",       "barcode",    "description",  "cost_price",  "selling_price",
                               "quantity",  "unit",       "min_stock",    "max_stock",   "stock_zone",
                               "image_url", "is_public",  "created_at",   "updated_at"};

}  // namespace

QCoro::Task<std::optional<Warehouse>> AuthRepository::createWarehouse(
    QString companyId, QString name, std::optional<QString> address, std::optional<double> latitude,
    std::optional<double> longitude, std::optional<QString> floorInfo, std::optional<QString> groupId) {
    try {
        const QString id = newId();
        const QString now = nowText();
        const QVariantList params{id,
                                  companyId,
                                  name,
                                  orNull(address),
                                  orNull(latitude),
                                  orNull(longitude),
                                  orNull(floorInfo),
                                  orNull(groupId),
                                  1,
                                  now,
                                  now};
        const QString sql = QStringLiteral(
            "INSERT INTO warehouses (id, organization_id, name, address, latitude, longitude, "
            "floor_info, group_id, is_active, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        co_await requireDb(m_db).execute(sql, params);
        QVariantMap row;
        row.insert(QStringLiteral("id"), id);
        row.insert(QStringLiteral("organization_id"), companyId);
        row.insert(QStringLiteral("name"), name);
        row.insert(QStringLiteral("address"), orNull(address));
        row.insert(QStringLiteral("latitude"), orNull(latitude));
        row.insert(QStringLiteral("longitude"), orNull(longitude));
        row.insert(QStringLiteral("floor_info"), orNull(floorInfo));
        row.insert(QStringLiteral("group_id"), orNull(groupId));
        row.insert(QStringLiteral("created_at"), now);
        SupabaseSync sync(m_client);
        const QString table = QStringLiteral("warehouses");
        co_await sync.upsert(table, row);
        if (groupId && !groupId->isEmpty()) co_await _copyProductsFromSiblings(companyId, *groupId, id, now);
        Warehouse::Data d;
        d.id = id;
        d.companyId = companyId;
        d.groupId = groupId;
        d.name = name;
        d.address = address;
        d.latitude = latitude;
        d.longitude = longitude;
        d.floorInfo = floorInfo;
        d.isActive = true;
        d.createdAt = QDateTime::currentDateTime();
        co_return Warehouse(std::move(d));
    } catch (const std::exception& e) {
        qCWarning(lcAuth).noquote() << "Error creating warehouse: " << e.what();
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<WarehouseGroup>> AuthRepository::createWarehouseGroup(QString companyId,
                                                                                QString name) {
    try {
        const QString id = newId();
        const QString now = nowText();
        const QVariantList params{id, companyId, name, now};
        const QString sql = QStringLiteral(
            "INSERT INTO warehouse_groups (id, company_id, name, created_at) VALUES (?, ?, ?, ?)");
        co_await requireDb(m_db).execute(sql, params);
        QVariantMap row;
        row.insert(QStringLiteral("id"), id);
        row.insert(QStringLiteral("company_id"), companyId);
        row.insert(QStringLiteral("name"), name);
        row.insert(QStringLiteral("created_at"), now);
        SupabaseSync sync(m_client);
        const QString table = QStringLiteral("warehouse_groups");
        co_await sync.upsert(table, row);
        WarehouseGroup::Data d;
        d.id = id;
        d.companyId = companyId;
        d.name = name;
        d.createdAt = QDateTime::currentDateTime();
        co_return WarehouseGroup(std::move(d));
    } catch (const std::exception& e) {
        qCWarning(lcAuth).noquote() << "Error creating warehouse group: " << e.what();
    }
    co_return std::nullopt;
}

QCoro::Task<> AuthRepository::renameWarehouse(QString warehouseId, QString name) {
    const QVariantList params{name, nowText(), warehouseId};
    const QString sql = QStringLiteral("UPDATE warehouses SET name = ?, updated_at = ? WHERE id = ?");
    co_await requireDb(m_db).execute(sql, params);
    QVariantMap row;
    row.insert(QStringLiteral("name"), name);
    SupabaseSync sync(m_client);
    const QString table = QStringLiteral("warehouses");
    co_await sync.update(table, warehouseId, row);
}

QCoro::Task<> AuthRepository::updateWarehouseGroup(QString warehouseId, std::optional<QString> groupId,
                                                   QString companyId) {
    const QString now = nowText();
    const QVariantList params{orNull(groupId), now, warehouseId};
    const QString sql = QStringLiteral("UPDATE warehouses SET group_id = ?, updated_at = ? WHERE id = ?");
    co_await requireDb(m_db).execute(sql, params);
    QVariantMap row;
    row.insert(QStringLiteral("group_id"), orNull(groupId));
    SupabaseSync sync(m_client);
    const QString table = QStringLiteral("warehouses");
    co_await sync.update(table, warehouseId, row);
    if (groupId && !groupId->isEmpty())
        co_await _copyProductsFromSiblings(companyId, *groupId, warehouseId, now);
}

QCoro::Task<> AuthRepository::removeWarehouseFromGroup(QString warehouseId) {
    const QVariantList params{nowText(), warehouseId};
    const QString sql = QStringLiteral("UPDATE warehouses SET group_id = NULL, updated_at = ? WHERE id = ?");
    co_await requireDb(m_db).execute(sql, params);
    QVariantMap row;
    row.insert(QStringLiteral("group_id"), QVariant());
    SupabaseSync sync(m_client);
    const QString table = QStringLiteral("warehouses");
    co_await sync.update(table, warehouseId, row);
}

QCoro::Task<> AuthRepository::renameWarehouseGroup(QString groupId, QString name) {
    const QVariantList params{name, groupId};
    const QString sql = QStringLiteral("UPDATE warehouse_groups SET name = ? WHERE id = ?");
    co_await requireDb(m_db).execute(sql, params);
    QVariantMap row;
    row.insert(QStringLiteral("name"), name);
    SupabaseSync sync(m_client);
    const QString table = QStringLiteral("warehouse_groups");
    co_await sync.update(table, groupId, row);
}

QCoro::Task<int> AuthRepository::_copyProductsFromSiblings(QString companyId, QString groupId,
                                                           QString targetWarehouseId, QString timestamp) {
    try {
        PowerSyncDb& db = requireDb(m_db);
        const QVariantList siblingParams{groupId, targetWarehouseId};
        const QString siblingSql = QStringLiteral(
            "SELECT id FROM warehouses WHERE group_id = ? AND id != ? AND COALESCE(is_active, 1) = 1");
        const Rows siblings = co_await db.getAll(siblingSql, siblingParams);
        if (siblings.isEmpty()) co_return 0;
        QStringList marks;
        QVariantList params;
        for (const Row& row : siblings) {
            marks << QStringLiteral("?");
            params << row.value(QStringLiteral("id"));
        }
        params << companyId;
        // Oldest first within one barcode (or name): that one is copied.
        const QString productSql =
            QStringLiteral("SELECT * FROM products WHERE warehouse_id IN (") + marks.join(QLatin1Char(',')) +
            QStringLiteral(
                ") AND company_id = ? ORDER BY COALESCE(NULLIF(barcode, ''), name), created_at, id");
        const Rows rows = co_await db.getAll(productSql, params);
        if (rows.isEmpty()) co_return 0;

        QList<QVariantList> copies;
        QSet<QString> seen;
        for (const Row& row : rows) {
            const QString barcode = row.value(QStringLiteral("barcode")).toString();
            const QString key = barcode.isEmpty()
                                    ? QStringLiteral("n:") + row.value(QStringLiteral("name")).toString()
                                    : QStringLiteral("b:") + barcode;
            if (seen.contains(key)) continue;
            seen.insert(key);
            copies << QVariantList{
                newId(),
                companyId,
                targetWarehouseId,
                row.value(QStringLiteral("category_id")),
                row.value(QStringLiteral("name")),
                row.value(QStringLiteral("sku")),
                row.value(QStringLiteral("barcode")),
                row.value(QStringLiteral("description")),
                orDefault(row.value(QStringLiteral("cost_price")), 0.0),
                orDefault(row.value(QStringLiteral("selling_price")), 0.0),
                0,
                row.value(QStringLiteral("unit")),
                orDefault(row.value(QStringLiteral("min_stock")), 0),
                orDefault(row.value(QStringLiteral("max_stock")), 0),
                orDefault(row.value(QStringLiteral("stock_zone")), QStringLiteral("normal")),
                row.value(QStringLiteral("image_url")),
                orDefault(row.value(QStringLiteral("is_public")), 1),
                timestamp,
                timestamp};
        }
        // All or nothing locally, so a failure leaves no half-filled warehouse behind.
        const auto insertAll = [copies](Transaction& tx) {
            for (const QVariantList& values : copies) tx.execute(kInsertCopy, values);
        };
        co_await db.writeTransaction(insertAll);
        qCInfo(lcAuth).noquote() << "Copied " << copies.size() << " unique products to new warehouse "
                                 << targetWarehouseId;
        // Other devices see the copies too; the warehouse's own row went out before them.
        QList<QVariantMap> backendRows;
        for (const QVariantList& values : copies) {
            QVariantMap row;
            for (qsizetype i = 0; i < kCopyColumns.size(); ++i) row.insert(kCopyColumns[i], values[i]);
            backendRows << row;
        }
        SupabaseSync sync(m_client);
        const QString table = QStringLiteral("products");
        co_await sync.upsertAll(table, backendRows);
        co_return int(copies.size());
    } catch (const std::exception& e) {
        qCWarning(lcAuth).noquote() << "Error copying products to new warehouse (non-fatal): " << e.what();
    }
    co_return 0;
}

void AuthRepository::setSessionToken(const QString& token) {
    m_client->setSessionToken(token);
}

void AuthRepository::clearSessionToken() {
    m_client->clearSessionToken();
}

const vx::Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider{
    "authRepository", [](vx::Ref& ref) {
        // A scope without a local database (some tests) signs in without the local copy.
        PowerSyncDb* db = nullptr;
        try {
            db = ref.watch(powerSyncDbProvider);
        } catch (const std::logic_error&) {
            db = nullptr;
        }
        return std::make_shared<AuthRepository>(ref.watch(supabaseClientProvider), db);
    }};

}  // namespace velkaro
