#pragma once

#include <qcorotask.h>
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace velkaro {

class SupabaseClient;

namespace postgrest {

// One condition inside an or-group: `column.op.value`. The value is always quoted; for `in` it is
// a QVariantList, for `is` it is written bare (null, true, false, not_null, unknown).
struct Condition {
    QString column;
    QString op;  // eq, neq, gt, gte, lt, lte, like, ilike, in, is, or any of these prefixed "not."
    QVariant value;
};

// What the server answers in: many rows (an array), exactly one object, or one object or none.
enum class Shape { Many, Single, MaybeSingle };

// A request of the table interface, without the keys (the client adds those): method, the path and
// encoded query after /rest/v1/, the request-level headers and the body.
struct PreparedRequest {
    QByteArray method;
    QByteArray target;  // e.g. "products?select=*&id=eq.7"
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    Shape shape = Shape::Many;
};

struct InsertOptions {
    bool defaultToNull = true;  // false: a key missing from one row takes the column default
};

struct UpsertOptions {
    QString onConflict;  // comma-separated unique columns; empty means the primary key
    bool ignoreDuplicates = false;
    bool defaultToNull = true;
};

}  // namespace postgrest

// A query of one table (or one remote function), built by chaining and then awaited:
//
//   auto rows = co_await client.from("products").select("*,categories(*)")
//                   .eq("warehouse_id", id).order("name").fetchAll();
//   co_await client.from("stock").upsert(row, {.onConflict = "sku"}).execute();
//
// Column and table names come from code; every value goes through the one encoder, so no value can
// change the shape of the query. A query is a plain value: copying it is cheap and safe.
class PostgrestQuery {
public:
    using InsertOptions = postgrest::InsertOptions;
    using UpsertOptions = postgrest::UpsertOptions;

    PostgrestQuery(SupabaseClient* client, QString table);
    static PostgrestQuery rpc(SupabaseClient* client, const QString& function, const QJsonObject& args);

    // Columns to return: for a read the row shape, after a write the rows written are returned too.
    PostgrestQuery& select(const QString& columns = QStringLiteral("*"));

    PostgrestQuery& insert(const QJsonValue& rows, InsertOptions options = {});
    PostgrestQuery& upsert(const QJsonValue& rows, UpsertOptions options = {});
    PostgrestQuery& update(const QJsonObject& values);
    PostgrestQuery& remove();

    PostgrestQuery& eq(const QString& column, const QVariant& value) { return filter(column, "eq", value); }
    PostgrestQuery& neq(const QString& column, const QVariant& value) { return filter(column, "neq", value); }
    PostgrestQuery& gt(const QString& column, const QVariant& value) { return filter(column, "gt", value); }
    PostgrestQuery& gte(const QString& column, const QVariant& value) { return filter(column, "gte", value); }
    PostgrestQuery& lt(const QString& column, const QVariant& value) { return filter(column, "lt", value); }
    PostgrestQuery& lte(const QString& column, const QVariant& value) { return filter(column, "lte", value); }
    PostgrestQuery& like(const QString& column, const QString& pattern) {
        return filter(column, "like", pattern);
    }
    PostgrestQuery& ilike(const QString& column, const QString& pattern) {
        return filter(column, "ilike", pattern);
    }
    PostgrestQuery& in(const QString& column, const QVariantList& values);
    // null, true, false (a QVariant of that value) or the words "not_null" / "unknown".
    PostgrestQuery& is(const QString& column, const QVariant& value);
    // column=not.<op>.<value>; `in` takes a QVariantList, `is` a bare word, the rest a value.
    PostgrestQuery& notFilter(const QString& column, const QString& op, const QVariant& value);
    // or=(c1,c2,...): rows matching any condition. `referencedTable` filters an embedded relation.
    PostgrestQuery& orWhere(const QList<postgrest::Condition>& conditions,
                            const QString& referencedTable = {});

    PostgrestQuery& order(const QString& column, bool ascending = true, std::optional<bool> nullsFirst = {},
                          const QString& referencedTable = {});
    PostgrestQuery& limit(qint64 count, const QString& referencedTable = {});
    PostgrestQuery& offset(qint64 count, const QString& referencedTable = {});
    // Rows from..to inclusive, counted from 0.
    PostgrestQuery& range(qint64 from, qint64 to, const QString& referencedTable = {});

    PostgrestQuery& single();
    PostgrestQuery& maybeSingle();

    postgrest::PreparedRequest prepare() const;

    // The answer's JSON: an array of rows, one object (single), an object or null (maybeSingle),
    // or null for a write without returned rows. Throws BackendError.
    QCoro::Task<QJsonValue> execute() const;
    // Every row of a read, page after page past the server's row cap, from the query's offset up to
    // its limit if it has one. Give an order so pages do not overlap. Throws BackendError.
    QCoro::Task<QJsonArray> fetchAll() const;

    const QString& table() const { return m_table; }
    SupabaseClient* client() const { return m_client; }
    std::optional<qint64> limitValue() const;
    std::optional<qint64> offsetValue() const;

private:
    enum class Method { Get, Post, Patch, Delete };

    PostgrestQuery& filter(const QString& column, const char* op, const QVariant& value);
    void setParam(const QString& key, const QString& value);
    void addPrefer(const QString& token);
    static QString paramKey(const QString& referencedTable, const char* name);

    SupabaseClient* m_client = nullptr;
    QString m_table;
    bool m_rpc = false;
    Method m_method = Method::Get;
    QList<QPair<QString, QString>> m_params;  // in the order they were given, not yet encoded
    QStringList m_prefer;
    QByteArray m_body;
    postgrest::Shape m_shape = postgrest::Shape::Many;
};

}  // namespace velkaro
