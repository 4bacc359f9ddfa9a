// The journal of operations and the detail reads of one operation, over the local database.

#include "data/dashboard_repository.h"

#include "data/sale_day_totals.h"
#include "models/record_json.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <exception>
#include <functional>
#include <QHash>
#include <stdexcept>
#include <vector>

namespace velkaro {

namespace {

// A row that cannot be made into an entry: it is skipped, the rest of the journal stands.
class BadRow : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads one result row by column index.
struct Cells {
    sqlite3_stmt* st;

    bool null(int i) const { return sqlite3_column_type(st, i) == SQLITE_NULL; }
    QString text(int i) const {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        return t ? QString::fromUtf8(t, sqlite3_column_bytes(st, i)) : QString();
    }
    std::optional<QString> optText(int i) const { return null(i) ? std::nullopt : std::optional<QString>(text(i)); }
    // A number column: none, or a whole or real number. Text there is not a number (the columns' number
    // affinity stores any number written as text as a number), nor are bytes.
    std::optional<double> optReal(int i) const {
        switch (sqlite3_column_type(st, i)) {
            case SQLITE_NULL:
                return std::nullopt;
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                return sqlite3_column_double(st, i);
            default:
                throw BadRow(QStringLiteral("%1 is not a number").arg(columnName(i)).toStdString());
        }
    }
    double real(int i) const { return optReal(i).value_or(0.0); }
    // The number with any fraction dropped; none counts 0.
    qint64 whole(int i) const {
        if (sqlite3_column_type(st, i) == SQLITE_INTEGER) return sqlite3_column_int64(st, i);
        const double v = real(i);
        return std::isfinite(v) ? qint64(std::trunc(v)) : 0;
    }
    QDateTime time(int i) const {
        if (null(i)) throw BadRow(QStringLiteral("%1 is empty").arg(columnName(i)).toStdString());
        const QDateTime t = json::parseDateTime(text(i));
        if (!t.isValid())
            throw BadRow(QStringLiteral("%1 \"%2\" is not a date").arg(columnName(i), text(i)).toStdString());
        return t;
    }
    QString columnName(int i) const { return QString::fromUtf8(sqlite3_column_name(st, i)); }
};

QString textOr(const std::optional<QString>& v, const QString& fallback) {
    return v ? *v : fallback;
}

// A time text with an offset or "Z" (a valid one: checked before).
bool hasOffset(QStringView text) {
    if (text.endsWith(u'Z') || text.endsWith(u'z')) return true;
    for (qsizetype i = 10; i < text.size(); ++i)
        if (text[i] == u'+' || text[i] == u'-') return true;
    return false;
}

// "yyyy-MM-ddTHH:mm:ss.zzz" of a valid time text without an offset, read as the journal reads it: the
// date alone is its midnight, missing seconds are 0, the fraction is cut to milliseconds.
QString localKey(QStringView text) {
    QString key = text.left(10).toString() + QStringLiteral("T00:00:00.000");
    if (text.size() <= 10) return key;
    for (int k = 0; k < 5; ++k) key[11 + k] = text[11 + k];
    qsizetype pos = 16;
    if (pos < text.size() && text[pos] == u':') {
        key[17] = text[17];
        key[18] = text[18];
        pos = 19;
        if (pos < text.size() && (text[pos] == u'.' || text[pos] == u',')) {
            ++pos;
            for (int k = 0; k < 3 && pos < text.size() && text[pos].isDigit(); ++k, ++pos) key[20 + k] = text[pos];
        }
    }
    return key;
}

// journal_time(text): the journal's sort key of a created_at text, so that SQL orders the operations as
// the journal does (a time with an offset in local time) and leaves out what the journal skips; NULL
// for a text the journal cannot read.
// The key of the form local rows are written in ("2026-03-05T09:07:00[.fraction]"), read without
// building a date-time; false for any other form, which takes the general way.
bool fastKey(const char* t, int n, char* key) {
    const auto digit = [t](int i) { return t[i] >= '0' && t[i] <= '9'; };
    const auto number = [t](int i, int width) {
        int v = 0;
        for (int k = 0; k < width; ++k) v = v * 10 + (t[i + k] - '0');
        return v;
    };
    if (n < 19 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':') return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18})
        if (!digit(i)) return false;
    if (!QDate::isValid(number(0, 4), number(5, 2), number(8, 2)) || number(11, 2) > 23 || number(14, 2) > 59 ||
        number(17, 2) > 59)
        return false;
    std::memcpy(key, t, 19);
    std::memcpy(key + 19, ".000", 4);
    if (n == 19) return true;
    if (t[19] != '.' || n == 20) return false;
    for (int i = 20; i < n; ++i) {
        if (!digit(i)) return false;
        if (i < 23) key[i] = t[i];
    }
    return true;
}

void journalTime(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_null(context);
        return;
    }
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int size = sqlite3_value_bytes(argv[0]);
    char fast[23];
    if (fastKey(bytes, size, fast)) {
        sqlite3_result_text(context, fast, 23, SQLITE_TRANSIENT);
        return;
    }
    const QString raw = QString::fromUtf8(bytes, size);
    const QStringView text = QStringView(raw).trimmed();
    if (!json::isDateTimeText(text)) {
        sqlite3_result_null(context);
        return;
    }
    QString key;
    if (hasOffset(text)) {
        const QDateTime local = json::parseDateTime(raw);
        if (!local.isValid()) {
            sqlite3_result_null(context);
            return;
        }
        key = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    } else {
        key = localKey(text);
    }
    const QByteArray utf8 = key.toUtf8();
    sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Makes journal_time known to the connection, once.
void ensureJournalTime(SqliteConnection& c) {
    sqlite3* db = c.handle();
    sqlite3_stmt* probe = nullptr;
    const bool known = sqlite3_prepare_v2(db, "SELECT journal_time(NULL)", -1, &probe, nullptr) == SQLITE_OK;
    sqlite3_finalize(probe);
    if (known) return;
    if (sqlite3_create_function_v2(db, "journal_time", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, journalTime,
                                   nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
}

QString timeKey(const QString& column) {
    return QStringLiteral("journal_time(%1)").arg(column);
}

// One kind of operation: its statement over the period, and how a row becomes an entry.
struct Source {
    QString type;
    QString table;    // the operation's table
    QString alias;    // and its alias
    QString joins;    // the joined tables the entry reads
    QString where;    // WHERE <company, period, kind, warehouse>
    QVariantList params;
    QStringList numbers;  // the operation's own number columns the builder reads
    QString select;   // the columns the builder reads
    QString groupBy;  // empty: one row per operation already
    std::function<JournalEntry(const Cells&)> build;

    // The entries' statement; `ids` narrows it to those operations.
    QString sql(qsizetype ids) const {
        QString s = QStringLiteral("SELECT %1 FROM %2 %3 %4 %5").arg(select, table, alias, joins, where);
        if (ids > 0) {
            QStringList marks(ids, QStringLiteral("?"));
            s += QStringLiteral(" AND %1.id IN (%2)").arg(alias, marks.join(QLatin1Char(',')));
        }
        if (!groupBy.isEmpty()) s += QStringLiteral(" GROUP BY ") + groupBy;
        return s + QStringLiteral(" ORDER BY %1.created_at DESC").arg(alias);
    }
    // The kind's (type, rank, id, key) rows for the merged first page.
    // A row the builder would skip for a value that is not a number is left out here too.
    QString keys() const {
        QString s = QStringLiteral("SELECT '%1' AS type, %2 AS rank, %3.id AS id, %4 AS k FROM %5 %3 ")
                        .arg(type)
                        .arg(journalTypeRank(type))
                        .arg(alias, timeKey(alias + QStringLiteral(".created_at")), table) +
                    where;
        for (const QString& column : numbers)
            s += QStringLiteral(" AND typeof(%1.%2) IN ('integer', 'real', 'null')").arg(alias, column);
        return s;
    }
};

// The shown name of a sale's or receipt's person (see isOwnerEmployeeId), from the local employees.
QString ownerOrEmployee(const QString& alias) {
    return QStringLiteral("CASE WHEN %1 THEN %2 ELSE COALESCE(e.name, '%3') END AS employee_name")
        .arg(sqlIsOwner(alias + QStringLiteral(".employee_id"), alias, true), sqlOwnerName(),
             QString::fromUtf16(kLostEmployeeName));
}

// The shown name of a person whose name the operation stored with itself (audits, transfers,
// write-offs): the owner's as above, anyone else's as stored. No stored name is nobody (a transfer
// not yet received), whatever the id.
QString ownerOrStored(const QString& alias, const QString& idColumn, const QString& nameColumn,
                      const QString& as, bool noIdIsOwner = false) {
    const QString own = alias + QLatin1Char('.');
    return QStringLiteral("CASE WHEN %3 IS NOT NULL AND %1 THEN %2 ELSE %3 END AS %4")
        .arg(sqlIsOwner(own + idColumn, alias, noIdIsOwner), sqlOwnerName(), own + nameColumn, as);
}

QString companyJoin(const QString& alias) {
    return QStringLiteral("LEFT JOIN companies c ON %1.company_id = c.id").arg(alias);
}

// The joins ownerOrEmployee reads.
QString employeeJoins(const QString& alias) {
    return QStringLiteral("LEFT JOIN employees e ON %1.employee_id = e.id ").arg(alias) + companyJoin(alias);
}

// WHERE <alias>.company_id = ? AND <period>, with the parameters in that order.
QString periodWhere(const QString& alias, const PeriodBounds& bounds) {
    return QStringLiteral("WHERE %1.company_id = ? AND ").arg(alias) + bounds.clause(alias + QStringLiteral(".created_at"));
}

// One selected column and how it fills the entry.
struct Column {
    QString sql;
    std::function<void(JournalEntry&, const Cells&, int)> fill;  // none: read by the kind's `finish`
    bool number = false;  // read as a number: a row whose own such value is no number is skipped
};

Column readBy(QString sql) {
    return {std::move(sql), nullptr};
}
Column text(QString sql, QString JournalEntry::*field, QString fallback) {
    return {std::move(sql), [field, fallback](JournalEntry& e, const Cells& r, int i) {
                e.*field = textOr(r.optText(i), fallback);
            }};
}
Column optText(QString sql, std::optional<QString> JournalEntry::*field) {
    return {std::move(sql), [field](JournalEntry& e, const Cells& r, int i) { e.*field = r.optText(i); }};
}
Column real(QString sql, double JournalEntry::*field) {
    return {std::move(sql), [field](JournalEntry& e, const Cells& r, int i) { e.*field = r.real(i); }, true};
}
Column optReal(QString sql, std::optional<double> JournalEntry::*field) {
    return {std::move(sql), [field](JournalEntry& e, const Cells& r, int i) { e.*field = r.optReal(i); }, true};
}
template <class T>
Column whole(QString sql, T JournalEntry::*field) {
    return {std::move(sql), [field](JournalEntry& e, const Cells& r, int i) { e.*field = T(r.whole(i)); }, true};
}
Column time(QString sql, QDateTime JournalEntry::*field) {
    return {std::move(sql), [field](JournalEntry& e, const Cells& r, int i) { e.*field = r.time(i); }};
}
Column optTime(QString sql, std::optional<QDateTime> JournalEntry::*field) {
    return {std::move(sql), [field](JournalEntry& e, const Cells& r, int i) {
                if (!r.null(i)) e.*field = r.time(i);
            }};
}

// One kind of operation as the journal lists it. The id is selected first, then `columns` in order
// (so `finish` reads column k of the list at k + 1).
struct Kind {
    QString type;
    QString title;
    QString table;
    QString alias;
    QString joins;   // the joined tables the entry reads; a kind with joins reads one row per operation by grouping
    QString filter;  // " AND ..." that the kind's rows meet
    QString scope;   // " AND ..." narrowing to the warehouse, a ? for each time it is named; empty: never narrowed
    QList<Column> columns;
    std::function<void(JournalEntry&, const Cells&)> finish;  // what depends on more than one column
};

Source sourceOf(const Kind& kind, const QString& companyId, const PeriodBounds& bounds,
                const DashboardRepository::WarehouseScope& warehouseId) {
    Source s;
    s.type = kind.type;
    s.table = kind.table;
    s.alias = kind.alias;
    s.joins = kind.joins;
    s.where = periodWhere(kind.alias, bounds) + kind.filter;
    s.params = QVariantList{companyId} + bounds.params();
    if (warehouseId && !kind.scope.isEmpty()) {
        s.where += kind.scope;
        for (qsizetype n = kind.scope.count(u'?'); n > 0; --n) s.params << *warehouseId;
    }
    const QString own = kind.alias + QLatin1Char('.');
    QStringList select{own + QStringLiteral("id")};
    for (const Column& column : kind.columns) {
        select << column.sql;
        if (column.number && column.sql.startsWith(own)) s.numbers << column.sql.mid(own.size());
    }
    s.select = select.join(QStringLiteral(", "));
    if (!kind.joins.isEmpty()) s.groupBy = own + QStringLiteral("id");
    s.build = [kind](const Cells& r) {
        JournalEntry e;
        e.id = r.text(0);
        e.type = kind.type;
        e.title = kind.title;
        for (int k = 0; k < kind.columns.size(); ++k)
            if (kind.columns[k].fill) kind.columns[k].fill(e, r, k + 1);
        if (kind.finish) kind.finish(e, r);
        return e;
    };
    return s;
}

QList<Kind> journalKinds(const DashboardRepository::WarehouseScope& warehouseId) {
    using E = JournalEntry;
    const QString unnamed = QStringLiteral("Не указан");
    QList<Kind> kinds;

    kinds << Kind{QStringLiteral("sale"), QStringLiteral("Продажа"), QStringLiteral("sales"), QStringLiteral("s"),
                  employeeJoins(QStringLiteral("s")) + QStringLiteral(" LEFT JOIN sale_items si ON si.sale_id = s.id"),
                  QStringLiteral(" AND (s.sale_type = 'pos' OR s.sale_type IS NULL)"),
                  QStringLiteral(" AND s.warehouse_id = ?"),
                  {real(QStringLiteral("s.total_amount"), &E::total),
                   real(QStringLiteral("s.discount_amount"), &E::discountAmount),
                   text(QStringLiteral("s.payment_method"), &E::paymentMethod, QStringLiteral("cash")),
                   text(QStringLiteral("s.status"), &E::status, QStringLiteral("completed")),
                   optText(QStringLiteral("s.notes"), &E::notes), time(QStringLiteral("s.created_at"), &E::dateTime),
                   optText(QStringLiteral("s.employee_id"), &E::employeeId),
                   text(ownerOrEmployee(QStringLiteral("s")), &E::employeeName, unnamed),
                   optText(QStringLiteral("s.client_name"), &E::clientName),
                   optReal(QStringLiteral("s.received_amount"), &E::receivedAmount),
                   whole(QStringLiteral("COUNT(si.sale_id) AS items_count"), &E::itemsCount),
                   whole(QStringLiteral("SUM(si.quantity) AS total_qty"), &E::totalQty)},
                  nullptr};

    kinds << Kind{QStringLiteral("income"), QStringLiteral("Приход"), QStringLiteral("arrivals"), QStringLiteral("a"),
                  employeeJoins(QStringLiteral("a")) +
                      QStringLiteral(" LEFT JOIN arrival_items ai ON ai.arrival_id = a.id"),
                  QString(), QStringLiteral(" AND a.warehouse_id = ?"),
                  {real(QStringLiteral("a.total_amount"), &E::total),
                   text(QStringLiteral("a.supplier"), &E::supplier, QString()),
                   text(QStringLiteral("a.status"), &E::status, QStringLiteral("draft")),
                   optText(QStringLiteral("a.notes"), &E::notes), time(QStringLiteral("a.created_at"), &E::dateTime),
                   optText(QStringLiteral("a.employee_id"), &E::employeeId),
                   text(ownerOrEmployee(QStringLiteral("a")), &E::employeeName, unnamed),
                   whole(QStringLiteral("COUNT(ai.arrival_id) AS items_count"), &E::itemsCount),
                   whole(QStringLiteral("SUM(ai.quantity) AS total_qty"), &E::totalQty)},
                  nullptr};

    kinds << Kind{QStringLiteral("transfer"),
                  QString(),
                  QStringLiteral("transfers"),
                  QStringLiteral("t"),
                  companyJoin(QStringLiteral("t")) +
                      QStringLiteral(" LEFT JOIN transfer_items ti ON ti.transfer_id = t.id"),
                  QString(),
                  QStringLiteral(" AND (t.from_warehouse_id = ? OR t.to_warehouse_id = ?)"),
                  {real(QStringLiteral("t.total_amount"), &E::total),
                   text(QStringLiteral("t.status"), &E::status, QStringLiteral("pending")),
                   readBy(QStringLiteral("t.sender_notes")),    // 3
                   readBy(QStringLiteral("t.receiver_notes")),  // 4
                   time(QStringLiteral("t.created_at"), &E::dateTime),
                   readBy(QStringLiteral("t.from_warehouse_id")),  // 6
                   readBy(QStringLiteral("t.to_warehouse_id")),
                   readBy(QStringLiteral("t.from_warehouse_name")),  // 8
                   readBy(QStringLiteral("t.to_warehouse_name")),    // 9
                   readBy(ownerOrStored(QStringLiteral("t"), QStringLiteral("sender_employee_id"),
                                        QStringLiteral("sender_employee_name"),
                                        QStringLiteral("sender_name"))),  // 10
                   readBy(ownerOrStored(QStringLiteral("t"), QStringLiteral("receiver_employee_id"),
                                        QStringLiteral("receiver_employee_name"),
                                        QStringLiteral("receiver_name"))),  // 11
                   text(QStringLiteral("t.pricing_mode"), &E::pricingMode, QStringLiteral("cost")),
                   whole(QStringLiteral("COUNT(ti.transfer_id) AS items_count"), &E::itemsCount),
                   whole(QStringLiteral("SUM(ti.quantity_sent) AS total_qty"), &E::totalQty)},
                  [warehouseId, unnamed](JournalEntry& e, const Cells& r) {
                      // Without a warehouse every transfer reads as incoming.
                      const bool outgoing = warehouseId && r.optText(6) == *warehouseId;
                      e.direction = outgoing ? QStringLiteral("outgoing") : QStringLiteral("incoming");
                      e.otherWarehouse = textOr(r.optText(outgoing ? 9 : 8), QStringLiteral("Склад"));
                      e.title = QStringLiteral("Перемещение (%1 · %2)")
                                    .arg(outgoing ? QStringLiteral("Исходящее") : QStringLiteral("Входящее"),
                                         transferPricingLabel(e.pricingMode));
                      // The stored total is read even when unused: an unreadable one skips the row alike.
                      if (e.pricingMode == QLatin1String("simple")) e.total = 0.0;
                      QStringList notes;
                      const std::optional<QString> sender = r.optText(3), receiver = r.optText(4);
                      if (sender && !sender->isEmpty()) notes << QStringLiteral("Отправитель: ") + *sender;
                      if (receiver && !receiver->isEmpty())
                          notes << QStringLiteral("Получатель: ") + *receiver;
                      if (!notes.isEmpty()) e.notes = notes.join(QStringLiteral(" | "));
                      e.employeeName = textOr(r.optText(outgoing ? 10 : 11), unnamed);
                  }};

    const QString expected = QStringLiteral("(ai.snapshot_quantity + COALESCE(ai.movements_during_audit, 0))");
    const auto checkedWhere = [&expected](const char* test) {
        return QStringLiteral("COALESCE(SUM(CASE WHEN ai.is_checked = 1%1 THEN 1 ELSE 0 END), 0)")
            .arg(*test ? QStringLiteral(" AND ai.actual_quantity %1 %2").arg(QLatin1String(test), expected) : QString());
    };
    kinds << Kind{QStringLiteral("audit"),
                  QString(),
                  QStringLiteral("audits"),
                  QStringLiteral("a"),
                  companyJoin(QStringLiteral("a")) +
                      QStringLiteral(" LEFT JOIN audit_items ai ON a.id = ai.audit_id"),
                  QStringLiteral(" AND a.status = 'completed'"),
                  QStringLiteral(" AND a.warehouse_id = ?"),
                  {readBy(QStringLiteral("a.type")),  // 1
                   text(QStringLiteral("a.status"), &E::status, QStringLiteral("completed")),
                   text(ownerOrStored(QStringLiteral("a"), QStringLiteral("employee_id"),
                                      QStringLiteral("employee_name"), QStringLiteral("employee_name")),
                        &E::employeeName, unnamed),
                   time(QStringLiteral("a.created_at"), &E::dateTime),
                   whole(QStringLiteral("COUNT(ai.audit_id) AS items_count"), &E::itemsCount),
                   whole(checkedWhere("") + QStringLiteral(" AS checked_count"),
                         &E::totalQty),  // the counted lines
                   whole(checkedWhere("=") + QStringLiteral(" AS match_count"), &E::matchCount),
                   whole(checkedWhere(">") + QStringLiteral(" AS surplus_count"), &E::surplusCount),
                   whole(checkedWhere("<") + QStringLiteral(" AS shortage_count"), &E::shortageCount)},
                  [](JournalEntry& e, const Cells& r) {
                      e.title = QStringLiteral("Ревизия (%1)")
                                    .arg(auditTypeLabel(textOr(r.optText(1), QStringLiteral("full"))));
                  }};

    kinds << Kind{QStringLiteral("write_off"),
                  QStringLiteral("Списание"),
                  QStringLiteral("write_offs"),
                  QStringLiteral("wo"),
                  companyJoin(QStringLiteral("wo")) +
                      QStringLiteral(" LEFT JOIN write_off_items woi ON woi.write_off_id = wo.id"),
                  QString(),
                  QStringLiteral(" AND wo.warehouse_id = ?"),
                  {real(QStringLiteral("wo.total_cost"), &E::total),
                   whole(QStringLiteral("wo.items_count"), &E::itemsCount),  // as stored with the write-off
                   text(ownerOrStored(QStringLiteral("wo"), QStringLiteral("employee_id"),
                                      QStringLiteral("employee_name"), QStringLiteral("employee_name"), true),
                        &E::employeeName, unnamed),
                   text(QStringLiteral("wo.status"), &E::status, QStringLiteral("completed")),
                   time(QStringLiteral("wo.created_at"), &E::dateTime),
                   whole(QStringLiteral("COALESCE(SUM(woi.quantity), 0) AS total_qty"), &E::totalQty)},
                  nullptr};

    // Expenses belong to the whole company: never narrowed to a warehouse; deleted ones are listed.
    kinds << Kind{QStringLiteral("expense"), QStringLiteral("Расход сотрудника"), QStringLiteral("employee_expenses"),
                  QStringLiteral("x"), QString(), QString(), QString(),
                  {optText(QStringLiteral("x.employee_id"), &E::employeeId),
                   text(QStringLiteral("x.employee_name"), &E::employeeName, unnamed),
                   real(QStringLiteral("x.amount"), &E::total),
                   readBy(QStringLiteral("x.comment")),  // 4
                   optText(QStringLiteral("x.created_by"), &E::createdBy),
                   readBy(QStringLiteral("x.status")),  // 6
                   optText(QStringLiteral("x.deleted_by"), &E::deletedBy),
                   optTime(QStringLiteral("x.deleted_at"), &E::deletedAt),
                   time(QStringLiteral("x.created_at"), &E::dateTime)},
                  [](JournalEntry& e, const Cells& r) {
                      const bool deleted = r.optText(6) == QStringLiteral("deleted");
                      if (deleted) e.title = QStringLiteral("Расход (Удалён)");
                      e.status = deleted ? QStringLiteral("deleted") : QStringLiteral("completed");
                      const std::optional<QString> comment = r.optText(4);
                      if (comment && !comment->isEmpty()) e.notes = comment;
                  }};
    return kinds;
}

QList<Source> journalSources(const QString& companyId, const PeriodBounds& bounds,
                             const DashboardRepository::WarehouseScope& warehouseId) {
    QList<Source> sources;
    for (const Kind& kind : journalKinds(warehouseId)) sources << sourceOf(kind, companyId, bounds, warehouseId);
    return sources;
}

// Runs one kind's statement and appends its entries; a row that cannot be read is skipped and logged.
void readSource(SqliteConnection& c, const Source& source, const QStringList& ids, QList<JournalEntry>& out) {
    QVariantList params = source.params;
    for (const QString& id : ids) params << id;
    int skipped = 0;
    c.each(source.sql(ids.size()), params, [&](sqlite3_stmt* st) {
        const Cells row{st};
        try {
            out.append(source.build(row));
        } catch (const BadRow& e) {
            ++skipped;
            qCDebug(lcDashboard).noquote() << QStringLiteral("DashboardRepository getRecentOperations: skipped %1 %2: %3")
                                                  .arg(source.type, row.text(0), QString::fromUtf8(e.what()));
        }
    });
}

void logJournalFailure(const std::exception& e) {
    qCDebug(lcDashboard).noquote() << QStringLiteral("DashboardRepository getRecentOperations error: ")
                                   << QString::fromUtf8(e.what());
}

// The operations' entries: five kinds whose failure gives up the journal, then the expenses, which
// fail on their own. `ids` (by kind) narrows each kind to those operations; null reads the period.
QList<JournalEntry> readJournal(SqliteConnection& c, const QList<Source>& sources,
                                const QHash<QString, QStringList>* ids) {
    QList<JournalEntry> out;
    for (const Source& source : sources) {
        const bool expenses = source.type == QLatin1String("expense");
        const QStringList wanted = ids ? ids->value(source.type) : QStringList();
        if (ids && wanted.isEmpty()) continue;
        if (!expenses) {
            readSource(c, source, wanted, out);
            continue;
        }
        QList<JournalEntry> read;
        try {
            readSource(c, source, wanted, read);
            out += read;
        } catch (const std::exception& e) {
            qCDebug(lcDashboard).noquote() << QStringLiteral("Error loading employee expenses for reports: ")
                                           << QString::fromUtf8(e.what());
        }
    }
    std::sort(out.begin(), out.end(), journalBefore);
    return out;
}

template <class R>
QCoro::Task<R> guardedJournalRead(PowerSyncDb* db, std::function<R(SqliteConnection&)> work) {
    if (!db) {
        qCDebug(lcDashboard).noquote() << QStringLiteral("DashboardRepository getRecentOperations error: no database");
        co_return R();
    }
    // The journal counts sales from the per-day sums: the rows inserted since their last fold are
    // added first, on the worker; the journal is read beside it, beside the dashboard's other cards.
    try {
        co_return co_await db->readBeside<R>(std::move(work), foldSaleSummaries);
    } catch (const std::exception& e) {
        logJournalFailure(e);
    }
    co_return R();
}

// ---- detail reads ----

// A whole number of a row's value (fraction dropped), none counting 0; anything else is a failure.
qint64 wholeValue(const QVariant& v, const char* column) {
    if (!v.isValid() || v.isNull()) return 0;
    switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
            return v.toLongLong();
        case QMetaType::Double:
            if (std::isfinite(v.toDouble())) return qint64(std::trunc(v.toDouble()));
            break;
        default:
            break;
    }
    throw std::runtime_error(std::string("unexpected value of ") + column);
}
double realValue(const QVariant& v, const char* column) {
    if (!v.isValid() || v.isNull()) return 0.0;
    switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::Double:
            return v.toDouble();
        default:
            break;
    }
    throw std::runtime_error(std::string("unexpected value of ") + column);
}

QVariantList listOf(const Rows& rows) {
    QVariantList out;
    out.reserve(rows.size());
    for (const Row& r : rows) out.append(r);
    return out;
}

QString nameOr(const Row& row, const QString& column) {
    const QVariant v = row.value(column);
    return v.isValid() && !v.isNull() ? v.toString() : QStringLiteral("Не указан");
}

// The operation's row with the name of its employee (or the owner), by id.
QString headWithEmployee(const char* table, const char* alias) {
    const QString a = QLatin1String(alias);
    return QStringLiteral("SELECT %1.*, ").arg(a) + ownerOrEmployee(a) +
           QStringLiteral(" FROM %1 %2 ").arg(QLatin1String(table), a) + employeeJoins(a) +
           QStringLiteral(" WHERE %1.id = ?").arg(a);
}

// The operation's row with its stored person's shown name as "shown_name", by id.
QString headWithStored(const char* table, const char* idColumn, const char* nameColumn,
                       bool noIdIsOwner = false) {
    const QString a = QStringLiteral("o");
    return QStringLiteral("SELECT o.*, ") +
           ownerOrStored(a, QLatin1String(idColumn), QLatin1String(nameColumn), QStringLiteral("shown_name"),
                         noIdIsOwner) +
           QStringLiteral(" FROM %1 o ").arg(QLatin1String(table)) + companyJoin(a) +
           QStringLiteral(" WHERE o.id = ?");
}

// The operation's row (`head`, by id) with its employee's name read from `nameColumn` and its
// lines (`items`, by the operation's id); none when there is no such operation.
std::optional<QVariantMap> withItems(SqliteConnection& c, const QString& id, const QString& head,
                                     const QString& nameColumn, const QString& items) {
    const std::optional<Row> row = c.queryFirst(head, {id});
    if (!row) return std::nullopt;
    QVariantMap detail = *row;
    detail.insert(QStringLiteral("employee_name"), nameOr(*row, nameColumn));
    detail.remove(QStringLiteral("shown_name"));
    detail.insert(QStringLiteral("items"), listOf(c.query(items, {id})));
    return detail;
}

// The first operations of the journal while its rows stream by: "k DESC, rank, id" as SQLite orders
// them (text as bytes, shorter first on a tie; an id that is not text by its storage class first).
// The rows are (type, rank, id, k).
class JournalHead {
public:
    explicit JournalHead(int limit) : m_limit(limit) {}

    void offer(sqlite3_stmt* st) {
        if (m_limit == 0) return;
        const Key key = keyOf(st);
        if (int(m_slots.size()) == m_limit && !before(key, view(m_slots.back()))) return;
        if (int(m_slots.size()) < m_limit) m_slots.emplace_back();
        // The last slot (the new one, or the one dropping out) takes the row, in place.
        Slot& slot = m_slots.back();
        assign(slot.k, key.k);
        assign(slot.id, key.id);
        assign(slot.type, textAt(st, 0));
        slot.rank = key.rank;
        slot.idClass = key.idClass;
        slot.idNumber = key.idNumber;
        const auto at = std::upper_bound(m_slots.begin(), m_slots.end() - 1, key,
                                         [](const Key& k, const Slot& s) { return before(k, view(s)); });
        std::rotate(at, m_slots.end() - 1, m_slots.end());
    }

    // The kept operations' ids by their type.
    QHash<QString, QStringList>& ids() {
        m_ids.clear();
        for (const Slot& s : m_slots) m_ids[QString::fromUtf8(s.type)] << QString::fromUtf8(s.id);
        return m_ids;
    }

private:
    struct Key {
        QByteArrayView k;
        qint64 rank = 0;
        int idClass = 0;  // 0 none, 1 number, 2 text, 3 bytes
        double idNumber = 0;
        QByteArrayView id;
    };
    struct Slot {
        QByteArray k, id, type;
        qint64 rank = 0;
        int idClass = 0;
        double idNumber = 0;
    };

    static Key keyOf(sqlite3_stmt* st) {
        Key key;
        key.k = textAt(st, 3);
        key.rank = sqlite3_column_int64(st, 1);
        switch (sqlite3_column_type(st, 2)) {
            case SQLITE_NULL:
                break;
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                key.idClass = 1;
                key.idNumber = sqlite3_column_double(st, 2);
                break;
            case SQLITE_TEXT:
                key.idClass = 2;
                key.id = textAt(st, 2);
                break;
            default: {
                key.idClass = 3;
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(st, 2));
                key.id = QByteArrayView(bytes, sqlite3_column_bytes(st, 2));
            }
        }
        return key;
    }
    // The text first, then its length (the length of a value not yet text would be another one).
    static QByteArrayView textAt(sqlite3_stmt* st, int i) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        return QByteArrayView(text, sqlite3_column_bytes(st, i));
    }
    static Key view(const Slot& s) { return {s.k, s.rank, s.idClass, s.idNumber, s.id}; }
    static int compareBytes(QByteArrayView a, QByteArrayView b) {
        const qsizetype common = std::min(a.size(), b.size());
        const int c = common ? std::memcmp(a.data(), b.data(), size_t(common)) : 0;
        if (c != 0) return c;
        return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
    }
    // Whether `a` comes before `b` in the journal.
    static bool before(const Key& a, const Key& b) {
        if (const int c = compareBytes(a.k, b.k)) return c > 0;
        if (a.rank != b.rank) return a.rank < b.rank;
        if (a.idClass != b.idClass) return a.idClass < b.idClass;
        if (a.idClass == 1) return a.idNumber < b.idNumber;
        return compareBytes(a.id, b.id) < 0;
    }
    // Keeps the buffer: once the first page is full, rows replace each other without allocating.
    static void assign(QByteArray& to, QByteArrayView from) {
        to.resize(from.size());
        if (!from.isEmpty()) std::memcpy(to.data(), from.data(), size_t(from.size()));
    }

    int m_limit;
    std::vector<Slot> m_slots;
    QHash<QString, QStringList> m_ids;
};

template <class F>
QCoro::Task<std::optional<QVariantMap>> detailRead(PowerSyncDb* db, const char* method, F work) {
    const auto fail = [method](const QString& error) {
        qCDebug(lcDashboard).noquote() << QStringLiteral("DashboardRepository %1 error: ").arg(QLatin1String(method))
                                       << error;
    };
    if (!db) {
        fail(QStringLiteral("no database"));
        co_return std::nullopt;
    }
    try {
        std::optional<QVariantMap> detail =
            co_await db->read<std::optional<QVariantMap>>(std::function<std::optional<QVariantMap>(SqliteConnection&)>(work));
        if (!detail) fail(QStringLiteral("no such operation"));
        co_return detail;
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

}  // namespace

QCoro::Task<QList<JournalEntry>> DashboardRepository::getRecentOperations(QString companyId, PeriodBounds bounds,
                                                                          WarehouseScope warehouseId) {
    const QList<Source> sources = journalSources(companyId, bounds, warehouseId);
    return guardedJournalRead<QList<JournalEntry>>(
        m_db, [sources](SqliteConnection& c) { return readJournal(c, sources, nullptr); });
}

QCoro::Task<JournalPage> DashboardRepository::getRecentOperationsPage(QString companyId, PeriodBounds bounds,
                                                                      WarehouseScope warehouseId, int limit) {
    const QList<Source> sources = journalSources(companyId, bounds, warehouseId);
    // The period's operations merged by their time key, of which only the first `limit` are built.
    // Every kind but the sales (small tables) streams its rows by once: counted, the first `limit`
    // kept; nothing is materialised or sorted whole.
    QStringList parts;
    QVariantList params;
    Source sales;
    for (const Source& s : sources) {
        if (s.type == QLatin1String("sale")) {
            sales = s;
            continue;
        }
        parts << s.keys();
        params += s.params;
    }
    const QString others = parts.join(QStringLiteral(" UNION ALL "));
    // The sales, a year of which is too many to read for a page: the completed till sales counted
    // from the per-day sums; the sales these cannot stand for (not completed, a time in another form,
    // an amount that is no number) read one by one from their own index, those the journal skips
    // taken away from the sums; the newest of the rest from the period's index, down to the second
    // of the `limit`-th (the journal orders within a second by more than the text).
    const QString odd = saleJournalOddClause(QStringLiteral("s"));
    QString daySql = QStringLiteral("SELECT COALESCE(SUM(sales), 0) AS n FROM sale_day_totals WHERE company_id = ? "
                                    "AND day >= ? AND day < ?");
    QVariantList dayParams = QVariantList{companyId} + bounds.params();
    if (warehouseId) {
        daySql += QStringLiteral(" AND ") + saleDayWarehouseClause();
        dayParams << *warehouseId;
    }
    const QString oddCompleted =
        QStringLiteral("SELECT COUNT(*) AS n FROM sales s %1 AND s.status = 'completed' AND %2").arg(sales.where, odd);
    const QString oddKeys = sales.keys() + QStringLiteral(" AND ") + odd;
    const QString plainWhere = sales.where + QStringLiteral(" AND NOT ") + odd;
    const QString nth = QStringLiteral("SELECT substr(s.created_at, 1, 19) AS second FROM sales s %1 "
                                       "ORDER BY s.created_at DESC LIMIT 1 OFFSET ?")
                            .arg(plainWhere);
    const QString newest = sales.keys() + QStringLiteral(" AND NOT ") + odd;
    const int n = std::max(limit, 0);
    return guardedJournalRead<JournalPage>(m_db, [=](SqliteConnection& c) {
        ensureJournalTime(c);
        JournalPage page;
        JournalHead head(n > 20000 ? 0 : n);
        const auto offer = [&](sqlite3_stmt* st) {
            if (sqlite3_column_type(st, 3) == SQLITE_NULL) return;  // a time that cannot be read
            ++page.total;
            head.offer(st);
        };
        c.each(others, params, offer);
        const auto count = [&c](const QString& sql, const QVariantList& p) {
            const std::optional<Row> row = c.queryFirst(sql, p);
            return row ? int(row->value(QStringLiteral("n")).toLongLong()) : 0;
        };
        page.total += count(daySql, dayParams) - count(oddCompleted, sales.params);
        c.each(oddKeys, sales.params, offer);
        // The plain sales are counted above: only offered here.
        const auto offerOnly = [&head](sqlite3_stmt* st) {
            if (sqlite3_column_type(st, 3) != SQLITE_NULL) head.offer(st);
        };
        if (n > 0 && n <= 20000) {
            const std::optional<Row> second = c.queryFirst(nth, sales.params + QVariantList{n - 1});
            if (second) {
                // From that second on: the period's start moved up (never below it), so that the
                // index's range is the short one.
                QVariantList from = sales.params;
                from[1] = second->value(QStringLiteral("second"));
                c.each(newest, from, offerOnly);
            } else {
                c.each(newest, sales.params, offerOnly);
            }
        }
        if (n == 0 || page.total == 0) return page;
        if (n > 20000) {
            // More ids than a statement binds: read the whole period.
            page.entries = readJournal(c, sources, nullptr).mid(0, n);
            return page;
        }
        page.entries = readJournal(c, sources, &head.ids());
        return page;
    });
}

QCoro::Task<std::optional<QVariantMap>> DashboardRepository::getSaleDetail(QString id) {
    return detailRead(m_db, "getSaleDetail", [id](SqliteConnection& c) -> std::optional<QVariantMap> {
        const std::optional<Row> head = c.queryFirst(headWithEmployee("sales", "s"), {id});
        if (!head) return std::nullopt;
        const Rows items =
            c.query(QStringLiteral("SELECT * FROM sale_items WHERE sale_id = ? ORDER BY created_at"), {id});
        // The cost of the whole units sold: a fraction of a unit is not counted.
        double totalCost = 0.0;
        for (const Row& item : items)
            totalCost += realValue(item.value(QStringLiteral("cost_price")), "cost_price") *
                         double(wholeValue(item.value(QStringLiteral("quantity")), "quantity"));
        QVariantMap detail = *head;
        detail.insert(QStringLiteral("employee_name"), nameOr(*head, QStringLiteral("employee_name")));
        detail.insert(QStringLiteral("items"), listOf(items));
        detail.insert(QStringLiteral("total_cost"), totalCost);
        detail.insert(QStringLiteral("net_profit"),
                      realValue(head->value(QStringLiteral("total_amount")), "total_amount") - totalCost);
        return detail;
    });
}

QCoro::Task<std::optional<QVariantMap>> DashboardRepository::getArrivalDetail(QString id) {
    return detailRead(m_db, "getArrivalDetail", [id](SqliteConnection& c) {
        return withItems(c, id, headWithEmployee("arrivals", "a"), QStringLiteral("employee_name"),
                         QStringLiteral("SELECT * FROM arrival_items WHERE arrival_id = ? ORDER BY created_at"));
    });
}

QCoro::Task<std::optional<QVariantMap>> DashboardRepository::getTransferDetail(QString id) {
    return detailRead(m_db, "getTransferDetail", [id](SqliteConnection& c) {
        return withItems(
            c, id, headWithStored("transfers", "sender_employee_id", "sender_employee_name"),
            QStringLiteral("shown_name"),
            QStringLiteral("SELECT * FROM transfer_items WHERE transfer_id = ? ORDER BY product_name"));
    });
}

QCoro::Task<std::optional<QVariantMap>> DashboardRepository::getWriteOffDetail(QString id) {
    return detailRead(m_db, "getWriteOffDetail", [id](SqliteConnection& c) {
        return withItems(
            c, id, headWithStored("write_offs", "employee_id", "employee_name", true),
            QStringLiteral("shown_name"),
            QStringLiteral("SELECT * FROM write_off_items WHERE write_off_id = ? ORDER BY created_at"));
    });
}

QCoro::Task<std::optional<QVariantMap>> DashboardRepository::getAuditDetail(QString id) {
    return detailRead(m_db, "getAuditDetail", [id](SqliteConnection& c) -> std::optional<QVariantMap> {
        const std::optional<Row> head =
            c.queryFirst(headWithStored("audits", "employee_id", "employee_name"), {id});
        if (!head) return std::nullopt;
        const Rows lines =
            c.query(QStringLiteral("SELECT * FROM audit_items WHERE audit_id = ? ORDER BY product_name"), {id});
        qint64 matches = 0, surpluses = 0, shortages = 0;
        double shortageValue = 0.0;
        QVariantList items;
        for (const Row& line : lines) {
            const qint64 expected = wholeValue(line.value(QStringLiteral("snapshot_quantity")), "snapshot_quantity") +
                                    wholeValue(line.value(QStringLiteral("movements_during_audit")),
                                               "movements_during_audit");
            const QVariant actualValue = line.value(QStringLiteral("actual_quantity"));
            const bool counted = actualValue.isValid() && !actualValue.isNull();
            const qint64 actual = wholeValue(actualValue, "actual_quantity");
            const bool checked = wholeValue(line.value(QStringLiteral("is_checked")), "is_checked") == 1;
            const double cost = realValue(line.value(QStringLiteral("cost_price")), "cost_price");
            // A line checked without a count differs by nothing and counts nowhere.
            const qint64 difference = checked && counted ? actual - expected : 0;
            if (checked && counted) {
                if (difference == 0)
                    ++matches;
                else if (difference < 0) {
                    ++shortages;
                    shortageValue += double(-difference) * cost;
                } else {
                    ++surpluses;
                }
            }
            QVariantMap item = line;
            item.insert(QStringLiteral("expected"), expected);
            item.insert(QStringLiteral("difference"), difference);
            items.append(item);
        }
        QVariantMap detail = *head;
        detail.insert(QStringLiteral("employee_name"), nameOr(*head, QStringLiteral("shown_name")));
        detail.remove(QStringLiteral("shown_name"));
        detail.insert(QStringLiteral("items"), items);
        detail.insert(QStringLiteral("match_count"), matches);
        detail.insert(QStringLiteral("surplus_count"), surpluses);
        detail.insert(QStringLiteral("shortage_count"), shortages);
        detail.insert(QStringLiteral("total_shortage_value"), shortageValue);
        return detail;
    });
}

}  // namespace velkaro
