/*
 * Runs the service list in two directions: reads bring the backend's rows into the local table,
 * edits go into the local table and the write queue together. A list read marks the queue, fetches
 * and parses all rows, then in one write transaction caches those without a newer local version
 * and collects the local rows that win. These are laid over the backend's answer before it is
 * returned. If that path throws a standard exception, the list comes from the local table instead.
 * Service requests use neither the table nor the queue, so their errors go straight to the caller.
 */
#include "data/service_repository.h"

#include "common/error_text.h"
#include "common/ids.h"
#include "data/backend_row_cache.h"
#include "data/repository_queue.h"
#include "models/record_json.h"

#include <QJsonArray>
#include <QSet>

#include <stdexcept>

namespace velkaro {

Q_LOGGING_CATEGORY(lcServices, "velkaro.services")

namespace {

const QString kServices = QStringLiteral("services");
const QString kRequests = QStringLiteral("service_requests");
const QString kId = QStringLiteral("id");

// The order is shared by both INSERT texts, the values cached in backendServices and the params in
// createService, so a change here has to be made in createService too. The id stays first, because
// the cache write takes a row's id from its first value.
const QStringList& serviceColumns() {
    static const QStringList columns{"id",    "company_id",       "name",      "category",  "description", "price",
                                     "duration_minutes", "is_active", "image_url", "created_at",  "updated_at"};
    return columns;
}

// A JSON value as a statement binds it: none as NULL, a flag as 1 or 0.
QVariant bindable(const QJsonValue& v) {
    // Every number is bound as a double, so a duration of 30 becomes 30.0. A list or an object
    // throws while the answer is still being read, before the cache is touched, and getServices
    // then turns to the local rows.
    switch (v.type()) {
        case QJsonValue::Bool:
            return v.toBool() ? 1 : 0;
        case QJsonValue::Double:
            return v.toDouble();
        case QJsonValue::String:
            return v.toString();
        case QJsonValue::Null:
        case QJsonValue::Undefined:
            return QVariant();
        default:
            throw std::runtime_error("a service column holds a list or an object");
    }
}

// The local rows of the company's services that wait in the queue.
struct PendingServices {
    // An id can stand here without a row in `local`; the backend's version of that service then
    // stays in the list but is not cached.
    QSet<QString> ids;
    Rows local;
};

QList<Service> servicesFrom(const Rows& rows) {
    QList<Service> services;
    services.reserve(rows.size());
    for (const Row& row : rows) services.append(Service::fromJson(row));
    return services;
}

// The backend's list with the waiting services as they are locally: a changed one in its place, one
// the backend does not have yet where the backend's order (name descending) puts it.
QList<Service> withPending(QList<Service> fromBackend, const PendingServices& pending) {
    if (pending.ids.isEmpty()) return fromBackend;
    QHash<QString, Service> local;
    for (const Service& s : servicesFrom(pending.local)) local.insert(s.id(), s);
    QSet<QString> placed;
    // A changed service keeps the place the backend gave it even if its name was edited, so the
    // list can be out of name order until the backend has the new name.
    for (Service& s : fromBackend) {
        if (const auto it = local.constFind(s.id()); it != local.constEnd()) {
            s = *it;
            placed.insert(s.id());
        }
    }
    for (const Service& s : std::as_const(local)) {
        if (placed.contains(s.id())) continue;
        // Skips names that sort after or equal to the new one, so it lands behind its equals. With
        // "Wash", "Repair", "Cut" in the list, "Polish" passes the first two, stops at "Cut" and
        // is inserted at 2.
        qsizetype at = 0;
        while (at < fromBackend.size() && fromBackend.at(at).name().compare(s.name()) >= 0) ++at;
        fromBackend.insert(at, s);
    }
    return fromBackend;
}

const QString kLocalServices = QStringLiteral("SELECT * FROM services WHERE company_id = ? ORDER BY name");

void logFallback(const std::exception& e) {
    qCWarning(lcServices).noquote() << QStringLiteral("ServiceRepository getServices Supabase error: ") + errorText(e);
}

}  // namespace

ServiceRepository::ServiceRepository(SupabaseClient* client, PowerSyncDb* db, SyncOutbox* outbox)
    : _supabase(client), m_db(db), m_outbox(requireQueue(db, outbox)) {}

// The check comes at first use, not at construction. The fallback in getServices cannot hide a
// null database: it calls this again outside the try block, and that throw reaches the caller.
PowerSyncDb& ServiceRepository::db() {
    if (!m_db) throw std::logic_error("the service repository has no local database");
    return *m_db;
}

// In backendServices this throws inside the awaited task, so getServices catches it like a failed
// request; the service request methods pass it on.
SupabaseClient& ServiceRepository::backend() {
    if (!_supabase) throw std::runtime_error("backend client unavailable");
    return *_supabase;
}

QString ServiceRepository::nowText() const {
    return json::formatDateTime(m_now ? m_now() : QDateTime::currentDateTime());
}

QCoro::Task<QList<Service>> ServiceRepository::backendServices(QString companyId) {
    PostgrestQuery query = backend().from(kServices);
    // The id only keeps pages apart where names repeat.
    query.select().eq(QStringLiteral("company_id"), companyId).order(QStringLiteral("name"), false, false).order(kId);
    // Has to be taken before the request goes out. An edit pushed while the answer is on its way
    // has left the queue by the time the cache is written, and without the mark the older backend
    // row would overwrite it.
    const QueueMark asked = co_await markQueue(db());
    const QJsonArray rows = co_await query.fetchAll();

    // Every row is read before any is cached: one unreadable row sends the whole list to the fallback.
    QList<Service> services;
    QList<QVariantList> params;
    services.reserve(rows.size());
    for (const QJsonValue value : rows) {
        const QJsonObject row = value.toObject();
        services.append(Service::fromJson(row));
        QVariantList values;
        // A missing or null is_active is cached as 0, where bindable would give NULL; other
        // columns missing from the answer are bound as NULL.
        for (const QString& column : serviceColumns())
            values << (column == QLatin1String("is_active") ? QVariant(row.value(column).toBool() ? 1 : 0)
                                                            : bindable(row.value(column)));
        params.append(values);
    }
    // The waiting ids are looked up inside the write transaction, so no edit can be queued between
    // that check and the inserts that depend on it.
    const std::function<PendingServices(Transaction&)> write = [params, companyId, asked](Transaction& tx) {
        PendingServices pending;
        // Services whose write waits in the queue, or reached the backend while it answered (also the
        // ones the backend refused and that are kept for another try): the local row is the newer one.
        pending.ids = keptLocalIds(tx, QStringLiteral("services"), asked);
        // The first mark is in the text and the rest are repeated: 11 columns give "?" and ten
        // times ", ?", which matches the 11 values of each row.
        const QString sql = QStringLiteral("INSERT OR REPLACE INTO services (%1) VALUES (?%2)")
                                .arg(serviceColumns().join(QStringLiteral(", ")),
                                     QStringLiteral(", ?").repeated(serviceColumns().size() - 1));
        for (const QVariantList& values : params)
            if (!pending.ids.contains(values.first().toString())) tx.execute(sql, values);
        if (!pending.ids.isEmpty()) {
            // The lookup of waiting ids is not told the company, so this filter keeps other
            // companies' services out of the list.
            const Rows local = tx.getAll(QStringLiteral("SELECT * FROM services WHERE company_id = ?"), {companyId});
            for (const Row& row : local)
                if (pending.ids.contains(row.value(kId).toString())) pending.local.append(row);
        }
        return pending;
    };
    const PendingServices pending = co_await db().writeTransaction(write);
    co_return withPending(std::move(services), pending);
}

QCoro::Task<QList<Service>> ServiceRepository::getServices(QString companyId) {
    try {
        co_return co_await backendServices(companyId);
    } catch (const std::exception& e) {
        logFallback(e);
    }
    // The local read stands after the handler because a coroutine cannot co_await inside a catch
    // block.
    const QString sql = kLocalServices;
    const QVariantList params{companyId};
    const Rows rows = co_await db().getAll(sql, params);
    co_return servicesFrom(rows);
}

QCoro::Task<Service> ServiceRepository::createService(QString companyId, QString name,
                                                      std::optional<QString> category,
                                                      std::optional<QString> description,
                                                      std::optional<QString> imageUrl, double price) {
    const QString id = newUuid();
    const QString now = nowText();
    // Follows serviceColumns position by position: the 0 is the duration, the 1 the active flag,
    // and the same time fills both created_at and updated_at.
    const QVariantList params{id,    companyId, name, json::variant(category), json::variant(description),
                              price, 0,         1,    json::variant(imageUrl), now,
                              now};
    // Built from the same params as the local row, so both sides get the same id, times and
    // values. Only the flag differs: the local table holds 1, the queued row carries a real
    // boolean.
    QVariantMap queued;
    for (qsizetype i = 0; i < serviceColumns().size(); ++i) queued.insert(serviceColumns().at(i), params.at(i));
    queued.insert(QStringLiteral("is_active"), true);
    SyncOutbox* outbox = m_outbox;
    const std::function<void(Transaction&)> write = [params, queued, outbox](Transaction& tx) {
        tx.execute(QStringLiteral("INSERT INTO services (%1) VALUES (?%2)")
                       .arg(serviceColumns().join(QStringLiteral(", ")),
                            QStringLiteral(", ?").repeated(serviceColumns().size() - 1)),
                   params);
        outbox->enqueueIn(tx, kServices, QStringLiteral("upsert"), queued);
    };
    co_await db().writeTransaction(write);

    Service::Data d;
    d.id = id;
    d.companyId = companyId;
    d.name = name;
    d.category = category;
    d.description = description;
    d.price = price;
    d.durationMinutes = 0;
    d.isActive = true;
    d.imageUrl = imageUrl;
    // Read back from the stored text, so the returned times have the precision a later read of the
    // row gives.
    d.createdAt = json::parseDateTime(now);
    d.updatedAt = d.createdAt;
    co_return Service(std::move(d));
}

ServiceUpdate ServiceRepository::updateStatement(const QString& serviceId, const QString& name,
                                                 const std::optional<QString>& category,
                                                 const std::optional<QString>& description, double price,
                                                 const std::optional<QString>& imageUrl, bool clearPhoto,
                                                 const QString& now) {
    // Statement, params and queued columns grow together, one call of `set` per column. A name and
    // price alone give "UPDATE services SET name = ?, price = ?, updated_at = ? WHERE id = ?" with
    // four params, and a queued map of the same three columns plus the id.
    ServiceUpdate update;
    QStringList assignments;
    const auto set = [&](const char* column, const QVariant& value) {
        assignments << QString::fromLatin1(column) + QStringLiteral(" = ?");
        update.params << value;
        update.queued.insert(QString::fromLatin1(column), value);
    };
    set("name", name);
    // An absent value leaves the column out on both sides, so what is stored stays; an empty
    // string is a value and is written.
    if (category) set("category", *category);
    if (description) set("description", *description);
    set("price", price);
    // Clearing wins over a new image when both are given. NULL is written into the statement, so
    // no param is added and the marks still match; the queued map needs the explicit null, as a
    // column left out means no change.
    if (clearPhoto) {
        assignments << QStringLiteral("image_url = NULL");
        update.queued.insert(QStringLiteral("image_url"), QVariant());
    } else if (imageUrl) {
        set("image_url", *imageUrl);
    }
    set("updated_at", now);
    update.sql = QStringLiteral("UPDATE services SET ") + assignments.join(QStringLiteral(", ")) +
                 QStringLiteral(" WHERE id = ?");
    // Belongs to the WHERE mark and therefore has to be added after all assignments.
    update.params << serviceId;
    update.queued.insert(kId, serviceId);
    return update;
}

QCoro::Task<> ServiceRepository::updateService(QString serviceId, QString name, std::optional<QString> category,
                                               std::optional<QString> description, double price,
                                               std::optional<QString> imageUrl, bool clearPhoto) {
    const ServiceUpdate update =
        updateStatement(serviceId, name, category, description, price, imageUrl, clearPhoto, nowText());
    SyncOutbox* outbox = m_outbox;
    const std::function<void(Transaction&)> write = [update, outbox](Transaction& tx) {
        tx.execute(update.sql, update.params);
        outbox->enqueueIn(tx, kServices, QStringLiteral("update"), update.queued);
    };
    co_await db().writeTransaction(write);
}

QCoro::Task<QList<ServiceRequest>> ServiceRepository::getServiceRequests(QString companyId) {
    PostgrestQuery query = backend().from(kRequests);
    // The embedded services(name) brings the service's name along in each request's row, which
    // saves a second query.
    query.select(QStringLiteral("*,services(name)"))
        .eq(QStringLiteral("company_id"), companyId)
        .order(QStringLiteral("created_at"), false, false)
        .limit(kRequestLimit);
    const QJsonValue answer = co_await query.execute();
    QList<ServiceRequest> requests;
    const QJsonArray rows = answer.toArray();
    requests.reserve(rows.size());
    for (const QJsonValue row : rows) requests.append(ServiceRequest::fromJson(row.toObject().toVariantMap()));
    co_return requests;
}

// Nothing is stored or queued here, so a change that fails is not tried again later; the caller
// gets the error and has to repeat it.
QCoro::Task<> ServiceRepository::updateServiceRequest(QString requestId, QJsonObject values) {
    PostgrestQuery query = backend().from(kRequests);
    // The changed rows come back, so a request that is gone (or not ours) is not taken for a success.
    query.update(values).eq(kId, requestId).select(kId);
    const QJsonValue answer = co_await query.execute();
    if (answer.toArray().isEmpty())
        throw std::runtime_error(("no service request " + requestId + " was changed").toStdString());
}

}  // namespace velkaro
