// Posting a sale-shaped transaction through powerSyncDb.writeTransaction against raw sqlite3 calls
// doing the same statements on the same kind of file in the same run; a 20-line sale through
// SalesRepository::createSale (its queue rows included) against raw sqlite3 running the same
// statements; and the delay from a committed write to a watch's fresh result.
//   bench_localdb [transactions]

#include "common/ids.h"
#include "data/local_schema.h"
#include "data/power_sync_db.h"
#include "data/sales_repository.h"
#include "data/sync/sync_outbox.h"
#include "localdb/run_task.h"
#include "models/record_json.h"

#include <QLoggingCategory>
#include <QThread>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velkaro;

namespace {

// Seeds four temporary databases alike, times pairs of writers that do matching work on files of
// their own, and prints the rates at the end. The plain posting is built up front as Sale values,
// which the global Raw and postThrough both consume, so text formatting for ids stays mostly
// outside the clocks. The repository comparison makes its ids and payloads inside the timed work,
// because createSale is measured as a whole. The watch section comes last and reuses the database
// already filled through the wrapper. Schema and products must be in place before a raw side is
// constructed, since its constructor prepares statements against those tables. The line count
// below sizes the seeding, the postings and the printed totals.
constexpr int kLines = 20;

const char* kInsertSale =
    "INSERT INTO sales (id, company_id, employee_id, warehouse_id, total_amount, discount_amount, "
    "received_amount, payment_method, status, sale_type, created_at, updated_at) "
    "VALUES (?, 'co1', 'e1', 'w1', ?, 0.0, ?, 'cash', 'completed', 'retail', ?, ?)";
const char* kInsertLine =
    "INSERT INTO sale_items (id, sale_id, product_id, product_name, quantity, selling_price, cost_price, "
    "discount_amount, item_type, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, 0.0, 'product', ?)";
// Takes stock by subtraction in SQL, so no earlier read is needed; an id that matches no product
// would change nothing and still succeed.
const char* kUpdateStock = "UPDATE products SET quantity = quantity - ?, updated_at = ? WHERE id = ?";
const char* kEnqueue =
    "INSERT INTO sync_outbox (id, table_name, operation, payload, created_at) VALUES (?, ?, 'insert', ?, ?)";

// Seeding and both kinds of posting build product ids here, which is what makes the stock updates
// hit the seeded rows.
QString productId(int i) {
    return QStringLiteral("product-%1").arg(i);
}

// Gives a file the declared tables, the queue table and 20 products. A stock of 1000000 each
// outlasts the run at ordinary counts: 500 sales of one piece take only 500.
void seed(SqliteConnection& c) {
    applyDeclaredSchema(c);
    applySyncOutboxSchema(c);
    for (int i = 0; i < kLines; ++i)
        c.execute(
            QStringLiteral(
                "INSERT INTO products (id, name, quantity, selling_price) VALUES (?, ?, 1000000, 100.0)"),
            {productId(i), QStringLiteral("Товар %1").arg(i)});
}

// What one sale binds, computed once per sale for both sides.
struct Sale {
    QString id, now;
    // One id per sale line, and two queue ids per line: one for the sale_items row and one for the
    // products row.
    QStringList lineIds, outboxIds;
    QString payload;
    // Derives every id from n, so two different sales in one file don't share ids. Both sides can
    // still post the same Sale, because they write to separate files. For n = 3 the lines are
    // line-3-0 to line-3-19 and the queue ids out-3-0 to out-3-39.
    static Sale make(int n) {
        Sale s;
        s.id = QStringLiteral("sale-%1").arg(n);
        s.now = QStringLiteral("2025-03-01T14:05:09.123456");
        for (int i = 0; i < kLines; ++i) s.lineIds << QStringLiteral("line-%1-%2").arg(n).arg(i);
        for (int i = 0; i < 2 * kLines; ++i) s.outboxIds << QStringLiteral("out-%1-%2").arg(n).arg(i);
        // One payload string serves all 40 queue rows of the sale, so both sides bind the same
        // bytes without building JSON under the clock.
        s.payload = QStringLiteral("{\"id\":\"%1\",\"quantity\":2,\"selling_price\":100.0}").arg(s.id);
        return s;
    }
};

// Runs one sale's 81 statements in the caller's transaction: 1 sale, 20 lines, 20 stock updates
// and 40 queue rows. Order and values must stay in step with the global Raw::post, or the two
// rates stop being comparable.
void postThrough(Transaction& tx, const Sale& s) {
    tx.execute(kInsertSale, {s.id, 2000.0, 2000.0, s.now, s.now});
    for (int i = 0; i < kLines; ++i) {
        tx.execute(kInsertLine,
                   {s.lineIds[i], s.id, productId(i), QStringLiteral("Товар"), 1, 100.0, 60.0, s.now});
        tx.execute(kUpdateStock, {1, s.now, productId(i)});
    }
    // Even positions are queued as sale_items and odd ones as products, which gives 20 rows of
    // each.
    for (int i = 0; i < 2 * kLines; ++i)
        tx.execute(kEnqueue,
                   {s.outboxIds[i], i % 2 ? QStringLiteral("products") : QStringLiteral("sale_items"),
                    s.payload, s.now});
}

// The floor: the same statements, prepared once, bound and stepped with the C API.
class Raw {
public:
    explicit Raw(const QString& path) {
        sqlite3_open(path.toUtf8().constData(), &m_db);
        // In WAL mode with synchronous=FULL each commit waits for the log to be synced to disk, so
        // the floor pays for durability too.
        sqlite3_exec(m_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        // The list order is the index post() uses: 0 sale, 1 line, 2 stock, 3 queue. Reordering it
        // would bind values to the wrong statement.
        for (const char* sql : {kInsertSale, kInsertLine, kUpdateStock, kEnqueue}) {
            sqlite3_stmt* stmt = nullptr;
            // The persistent flag tells SQLite that the statement will be kept and reused many
            // times; -1 makes it read the SQL up to its terminating zero.
            sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
            m_statements.push_back(stmt);
        }
    }
    ~Raw() {
        // Statements go first, because sqlite3_close refuses to close a connection that still has
        // unfinalized ones.
        for (auto* s : m_statements) sqlite3_finalize(s);
        sqlite3_close(m_db);
    }
    void post(const Sale& s) {
        // IMMEDIATE takes the write lock at the start instead of at the first insert, and the
        // single transaction means one commit for all 81 statements.
        sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        // Parameter numbers start at 1 and count only the question marks, so the constants written
        // into the SQL, such as 'co1' and 'cash', are skipped.
        auto* sale = m_statements[0];
        text(sale, 1, s.id);
        sqlite3_bind_double(sale, 2, 2000.0);
        sqlite3_bind_double(sale, 3, 2000.0);
        text(sale, 4, s.now);
        text(sale, 5, s.now);
        run(sale);
        for (int i = 0; i < kLines; ++i) {
            auto* line = m_statements[1];
            text(line, 1, s.lineIds[i]);
            text(line, 2, s.id);
            text(line, 3, productId(i));
            text(line, 4, QStringLiteral("Товар"));
            sqlite3_bind_int64(line, 5, 1);
            sqlite3_bind_double(line, 6, 100.0);
            sqlite3_bind_double(line, 7, 60.0);
            text(line, 8, s.now);
            run(line);
            auto* stock = m_statements[2];
            sqlite3_bind_int64(stock, 1, 1);
            text(stock, 2, s.now);
            text(stock, 3, productId(i));
            run(stock);
        }
        for (int i = 0; i < 2 * kLines; ++i) {
            auto* out = m_statements[3];
            text(out, 1, s.outboxIds[i]);
            text(out, 2, i % 2 ? QStringLiteral("products") : QStringLiteral("sale_items"));
            text(out, 3, s.payload);
            text(out, 4, s.now);
            run(out);
        }
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    static void text(sqlite3_stmt* stmt, int i, const QString& value) {
        const QByteArray utf8 = value.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once. It's needed because the UTF-8
        // buffer is destroyed when this function returns, before the statement is stepped.
        sqlite3_bind_text(stmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    // For statements that return no rows: one step runs them to the end. A failure is printed and
    // the posting goes on.
    void run(sqlite3_stmt* stmt) {
        if (sqlite3_step(stmt) != SQLITE_DONE) std::fprintf(stderr, "raw: %s\n", sqlite3_errmsg(m_db));
        // A stepped statement must be reset before new values can be bound. Reset keeps the old
        // bindings, so post() overwrites every parameter on each use.
        sqlite3_reset(stmt);
    }
    sqlite3* m_db = nullptr;
    std::vector<sqlite3_stmt*> m_statements;
};

// The repository's sale: 20 product lines and a client, every statement of a posting, queue rows
// included. The queue lives on a thread without an event loop, so no push competes with the postings.
namespace repo {

const char* kCheck = "SELECT quantity, name, product_type FROM products WHERE id = ?";
const char* kSale =
    "INSERT INTO sales (id, company_id, employee_id, warehouse_id, total_amount, discount_amount, "
    "payment_method, status, notes, client_id, client_name, received_amount, sale_type, created_at, "
    "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
const char* kLine =
    "INSERT INTO sale_items (id, sale_id, product_id, product_name, quantity, selling_price, cost_price, "
    "discount_amount, item_type, executor_id, executor_name, created_at) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// Missing counters count as 0 and stock stops at 0: 3 in stock less 5 sold stores 0, not -2.
// RETURNING yields a row only when the id matched.
const char* kTake =
    "UPDATE products SET quantity = MAX(COALESCE(quantity, 0) - ?, 0), "
    "sold_last_30_days = COALESCE(sold_last_30_days, 0) + ?, updated_at = ? WHERE id = ? "
    "RETURNING quantity, sold_last_30_days";
const char* kClient =
    "UPDATE clients SET purchases_count = COALESCE(purchases_count, 0) + 1, "
    "total_spent = COALESCE(total_spent, 0) + ?, debt = COALESCE(debt, 0) + ?, updated_at = ? WHERE id = ? "
    "RETURNING purchases_count, total_spent, debt";
// Queueing an id that is already present replaces that row, so the form of the key decides whether
// two changes merge or stay apart. The attempts column is a literal 0, leaving seven values to
// bind.
const char* kEnqueue =
    "INSERT OR REPLACE INTO sync_outbox (id, table_name, operation, payload, created_at, attempts, "
    "company_id, document_id) VALUES (?, ?, ?, ?, ?, 0, ?, ?)";

// Adds the client that the posting names, so that the client update finds a row and returns its
// new counters.
void seedSale(SqliteConnection& c) {
    c.execute(QStringLiteral("INSERT INTO clients (id, company_id, name, purchases_count, total_spent, debt) "
                             "VALUES ('c1', 'co1', 'Клиент', 0, 0.0, 0.0)"),
              {});
}

// Builds the input for createSale with the same products, quantities and prices that
// repo::Raw::post binds by hand: 20 lines of one piece at 100.0, 2000.0 in all. A change to one
// needs the same change in the other.
NewSale sale() {
    NewSale s;
    s.clientId = QStringLiteral("c1");
    s.clientName = QStringLiteral("Клиент");
    s.companyId = QStringLiteral("co1");
    s.employeeId = QStringLiteral("e1");
    for (int i = 0; i < kLines; ++i)
        s.items.append({productId(i), QStringLiteral("Товар %1").arg(i), 1, 100.0, 60.0, 0.0,
                        QStringLiteral("product"), std::nullopt, std::nullopt});
    s.totalAmount = 100.0 * kLines;
    s.paymentMethod = QStringLiteral("cash");
    s.receivedAmount = 1000.0;
    s.warehouseId = QStringLiteral("w1");
    return s;
}

// A hand-written program's JSON: keys and values appended as they are.
class Json {
public:
    // Nothing is escaped, so the value must not contain a quote, a backslash or a control
    // character; the ids, times and names used here contain none.
    Json& text(const char* key, const QByteArray& v) {
        open(key);
        m_out += '"' + v + '"';
        return *this;
    }
    Json& number(const char* key, double v) {
        open(key);
        // Seventeen significant digits are enough to read any double back exactly, while whole
        // values stay short: 100.0 is written as 100.
        m_out += QByteArray::number(v, 'g', 17);
        return *this;
    }
    Json& null(const char* key) {
        open(key);
        m_out += "null";
        return *this;
    }
    // Takes JSON that is already finished, such as the result of another done(), and inserts it
    // without quotes.
    Json& object(const char* key, const QByteArray& json) {
        open(key);
        m_out += json;
        return *this;
    }
    Json& flag(const char* key, bool v) {
        open(key);
        m_out += v ? "true" : "false";
        return *this;
    }
    // Returns a copy with the closing brace added. The opening brace comes with the first key, so
    // at least one key must have been written.
    QByteArray done() { return m_out + '}'; }

private:
    void open(const char* key) {
        // The empty buffer marks the first key and gets the opening brace; later keys get a comma.
        // A quantity of -1 followed by sold_last_30_days of 1 ends as
        // {"quantity":-1,"sold_last_30_days":1}.
        m_out += m_out.isEmpty() ? "{\"" : ",\"";
        m_out += key;
        m_out += "\":";
    }
    QByteArray m_out;
};

// The floor: the same statements as the repository's posting, prepared once, with the ids, times
// and queue payloads a program must make too.
class Raw {
public:
    explicit Raw(const QString& path) {
        sqlite3_open(path.toUtf8().constData(), &m_db);
        sqlite3_exec(m_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        // post() and enqueue() pick statements by this order, from 0 for the stock check to 5 for
        // the queue insert.
        for (const char* sql : {kCheck, kSale, kLine, kTake, kClient, kEnqueue}) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
                std::fprintf(stderr, "raw: %s\n", sqlite3_errmsg(m_db));
            m_st.push_back(stmt);
        }
        // Product ids and names are the same for every posting, so they are converted to UTF-8
        // once, outside the timed calls.
        for (int i = 0; i < kLines; ++i) {
            m_products.push_back(productId(i).toUtf8());
            m_names.push_back(QStringLiteral("Товар %1").arg(i).toUtf8());
        }
    }
    ~Raw() {
        for (auto* s : m_st) sqlite3_finalize(s);
        sqlite3_close(m_db);
    }
    // Writes one complete sale and its queue rows in one transaction: stock checks, sale, lines
    // with their stock updates, client, then the queue. Fresh ids on each call let it run
    // repeatedly on the same file.
    void post() {
        const QByteArray saleId = newUuid().toUtf8();
        // Set before any enqueue() call, which reads it, so that all queue rows of this posting
        // carry the same document id.
        m_document = newUuid().toUtf8();
        const QByteArray now = json::formatDateTime(QDateTime::currentDateTime()).toUtf8();
        sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = 0; i < kLines; ++i) {
            auto* check = m_st[0];
            bind(check, 1, m_products[i]);
            // No row means an unknown product and a value below 1 means too little stock; either
            // is reported, and the posting still continues.
            if (sqlite3_step(check) != SQLITE_ROW || sqlite3_column_int64(check, 0) < 1)
                std::fprintf(stderr, "raw: short stock\n");
            // The query was stepped only as far as its row, so the reset ends it and frees it for
            // the next product.
            sqlite3_reset(check);
        }
        auto* sale = m_st[1];
        const double total = 100.0 * kLines;
        bind(sale, 1, saleId);
        bind(sale, 2, "co1");
        bind(sale, 3, "e1");
        bind(sale, 4, "w1");
        sqlite3_bind_double(sale, 5, total);
        sqlite3_bind_double(sale, 6, 0.0);
        bind(sale, 7, "cash");
        bind(sale, 8, "completed");
        sqlite3_bind_null(sale, 9);
        bind(sale, 10, "c1");
        bind(sale, 11, "Клиент");
        sqlite3_bind_double(sale, 12, 1000.0);
        bind(sale, 13, "pos");
        bind(sale, 14, now);
        bind(sale, 15, now);
        run(sale);
        // Kept past the loop because the queue rows, written later, must name the same line ids.
        QList<QByteArray> lineIds;
        // Later paired with m_products by index, so entry i belongs to product i only as long as
        // every stock update returned its row.
        QList<QByteArray> productMoves;
        for (int i = 0; i < kLines; ++i) {
            auto* line = m_st[2];
            lineIds.append(newUuid().toUtf8());
            bind(line, 1, lineIds.back());
            bind(line, 2, saleId);
            bind(line, 3, m_products[i]);
            bind(line, 4, m_names[i]);
            sqlite3_bind_int64(line, 5, 1);
            sqlite3_bind_double(line, 6, 100.0);
            sqlite3_bind_double(line, 7, 60.0);
            sqlite3_bind_double(line, 8, 0.0);
            bind(line, 9, "product");
            sqlite3_bind_null(line, 10);
            sqlite3_bind_null(line, 11);
            bind(line, 12, now);
            run(line);
            auto* take = m_st[3];
            sqlite3_bind_int64(take, 1, 1);
            sqlite3_bind_int64(take, 2, 1);
            bind(take, 3, now);
            bind(take, 4, m_products[i]);
            // Stock and counters go as moves: what was sold, not the figures.
            if (sqlite3_step(take) == SQLITE_ROW)
                productMoves.append(Json()
                                        .object("deltas", Json().number("quantity", -1).number("sold_last_30_days", 1).done())
                                        .flag("floor", true)
                                        .text("id", m_products[i])
                                        .done());
            // Steps past the returned row until the UPDATE reports its end, and only then resets
            // it.
            while (sqlite3_step(take) == SQLITE_ROW) {
            }
            sqlite3_reset(take);
        }
        auto* client = m_st[4];
        sqlite3_bind_double(client, 1, total);
        sqlite3_bind_double(client, 2, 0.0);
        bind(client, 3, now);
        bind(client, 4, "c1");
        QByteArray clientMove;
        if (sqlite3_step(client) == SQLITE_ROW)
            clientMove = Json()
                             .object("deltas", Json().number("debt", total - 1000.0).number("purchases_count", 1)
                                                   .number("total_spent", total).done())
                             .flag("floor", false)
                             .text("id", "c1")
                             .done();
        while (sqlite3_step(client) == SQLITE_ROW) {
        }
        sqlite3_reset(client);

        // The key is built from the sale's id and the operation, so a second upsert of the same
        // sale would replace this queue row instead of adding one.
        enqueue("sales:" + saleId + ":upsert", "sales", "upsert",
                Json()
                    .text("id", saleId)
                    .text("company_id", "co1")
                    .text("employee_id", "e1")
                    .text("warehouse_id", "w1")
                    .number("total_amount", total)
                    .number("discount_amount", 0.0)
                    .text("payment_method", "cash")
                    .text("status", "completed")
                    .null("notes")
                    .text("client_id", "c1")
                    .text("client_name", "Клиент")
                    .number("received_amount", 1000.0)
                    .text("sale_type", "pos")
                    .text("created_at", now)
                    .text("updated_at", now)
                    .done(),
                now);
        for (int i = 0; i < kLines; ++i)
            enqueue("sale_items:" + lineIds[i] + ":upsert", "sale_items", "upsert",
                    Json()
                        .text("id", lineIds[i])
                        .text("sale_id", saleId)
                        .text("product_id", m_products[i])
                        .text("product_name", m_names[i])
                        .number("quantity", 1)
                        .number("selling_price", 100.0)
                        .number("cost_price", 60.0)
                        .number("discount_amount", 0.0)
                        .text("item_type", "product")
                        .null("executor_id")
                        .null("executor_name")
                        .text("created_at", now)
                        .done(),
                    now);
        // Every move is a queue row of its own, keyed by a fresh id.
        for (int i = 0; i < productMoves.size(); ++i)
            enqueue("products:" + m_products[i] + ":move:" + newUuid().toUtf8(), "products", "move", productMoves[i], now);
        // With this row the posting has queued 42: 1 sale, 20 lines, 20 product moves and 1 client
        // move.
        enqueue("clients:c1:move:" + newUuid().toUtf8(), "clients", "move", clientMove, now);
        // The sale and its queue rows become durable together, so neither can be stored without
        // the other.
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    // Takes bytes that are already UTF-8; string literals passed by the callers become a temporary
    // QByteArray, which the copying bind allows.
    static void bind(sqlite3_stmt* stmt, int i, const QByteArray& utf8) {
        sqlite3_bind_text(stmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void run(sqlite3_stmt* stmt) {
        if (sqlite3_step(stmt) != SQLITE_DONE) std::fprintf(stderr, "raw: %s\n", sqlite3_errmsg(m_db));
        sqlite3_reset(stmt);
    }
    void enqueue(const QByteArray& key, const QByteArray& table, const QByteArray& operation,
                 const QByteArray& payload, const QByteArray& now) {
        auto* out = m_st[5];
        bind(out, 1, key);
        bind(out, 2, table);
        bind(out, 3, operation);
        bind(out, 4, payload);
        bind(out, 5, now);
        bind(out, 6, "co1");
        bind(out, 7, m_document);
        run(out);
    }
    sqlite3* m_db = nullptr;
    QByteArray m_document;  // the posting's document key
    std::vector<sqlite3_stmt*> m_st;
    std::vector<QByteArray> m_products;
    std::vector<QByteArray> m_names;
};

}  // namespace repo

// Takes its argument by value, so sorting leaves the caller's order alone. An even count gives the
// upper of the two middle values: for 10 rounds, the sixth smallest. An empty list gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A posting's debug line would measure the console.
    QLoggingCategory::setFilterRules(QStringLiteral("velkaro.sales.debug=false"));
    // Text that isn't a number reads as 0 and, like any small value, is raised to 10.
    const int count = argc > 1 ? std::max(10, atoi(argv[1])) : 500;
    // Declared before the databases, so they are destroyed first and the directory with its files
    // is removed last.
    QTemporaryDir dir;
    const QString oursPath = dir.filePath(QStringLiteral("ours.db"));
    const QString rawPath = dir.filePath(QStringLiteral("raw.db"));
    seed(*SqliteConnection::open(oursPath));
    seed(*SqliteConnection::open(rawPath));
    const QString repoPath = dir.filePath(QStringLiteral("repo.db"));
    const QString repoRawPath = dir.filePath(QStringLiteral("repo-raw.db"));
    for (const QString& path : {repoPath, repoRawPath}) {
        auto c = SqliteConnection::open(path);
        seed(*c);
        repo::seedSale(*c);
    }

    // Both plain sides post sales 0 to count - 1, and the watch section takes the next 20.
    std::vector<Sale> sales;
    for (int n = 0; n < 2 * count + 40; ++n) sales.push_back(Sale::make(n));

    double rawRate = 0;
    {
        // Opening the file and preparing the statements happen before the timer starts, and the
        // block closes the raw connection before the next side runs.
        Raw raw(rawPath);
        QElapsedTimer t;
        t.start();
        for (int n = 0; n < count; ++n) raw.post(sales[n]);
        // Transactions times 1e9 over nanoseconds gives a rate per second: 500 in 2500000000 ns is
        // 200.
        rawRate = count * 1e9 / double(t.nsecsElapsed());
    }

    // Opened outside the block below because the watch section still needs this database.
    auto db = runTask(PowerSyncDb::open(oursPath));
    double oursRate = 0;
    {
        QElapsedTimer t;
        t.start();
        for (int n = 0; n < count; ++n) {
            const Sale& s = sales[n];
            runTask(db->writeTransaction([&s](Transaction& tx) { postThrough(tx, s); }));
        }
        oursRate = count * 1e9 / double(t.nsecsElapsed());
    }

    // The repository's posting against the same statements by hand, each on its own file, in
    // alternating rounds so that a change of the machine's load meets both sides alike.
    constexpr int kRounds = 10;
    // Half the requested count is split over the rounds, with at least 2 sales in each: 500 gives
    // 25 per round and 250 in all, while 10 gives 2 and 20.
    const int perRound = std::max(2, count / 2 / kRounds);
    const int saleCount = perRound * kRounds;
    qint64 repoRawNs = 0, repoNs = 0;
    std::vector<double> roundRatios;
    {
        repo::Raw raw(repoRawPath);
        auto repoDb = runTask(PowerSyncDb::open(repoPath));
        QThread idle;  // never started: the queue's flushes stay queued
        // Destruction runs in reverse order: repository, queue, thread, then database, so nothing
        // outlives an object it was given a pointer to.
        auto outbox = std::make_unique<SyncOutbox>(repoDb.get(), nullptr);
        outbox->moveToThread(&idle);
        // Within this block the name sales means the repository and hides the vector of prepared
        // sales.
        SalesRepository sales(repoDb.get(), outbox.get());
        const NewSale sale = repo::sale();
        // Five untimed sales on each side keep first-use costs out of the rounds and leave both
        // files with the same number of sales.
        for (int n = 0; n < 5; ++n) {  // warm-up
            raw.post();
            runTask(sales.createSale(sale));
        }
        for (int r = 0; r < kRounds; ++r) {
            QElapsedTimer t;
            t.start();
            for (int n = 0; n < perRound; ++n) raw.post();
            const qint64 rawRound = t.nsecsElapsed();
            t.restart();
            for (int n = 0; n < perRound; ++n) runTask(sales.createSale(sale));
            const qint64 oursRound = t.nsecsElapsed();
            // The sums give the overall rates, while the separate ratios feed a median that one
            // disturbed round can hardly move.
            repoRawNs += rawRound;
            repoNs += oursRound;
            roundRatios.push_back(double(oursRound) / double(rawRound));
        }
        // A single posting queues 42 rows, so a smaller total for the whole run shows that
        // createSale didn't fill the queue.
        const Row queued = runTask(repoDb->get(QStringLiteral("SELECT count(*) AS n FROM sync_outbox")));
        if (queued.value(QStringLiteral("n")).toInt() < kLines * 2 + 2)
            std::fprintf(stderr, "repository: queue rows missing\n");
    }
    const double repoRawRate = saleCount * 1e9 / double(repoRawNs);
    const double repoRate = saleCount * 1e9 / double(repoNs);

    // Watch delay: from the awaited commit of a sale to the watch's fresh result.
    std::vector<double> fromCommit, fromCall;
    {
        int delivered = 0;
        QElapsedTimer clock;
        clock.start();
        qint64 deliveredAt = 0;
        // The callback writes to the counter, clock and time above by reference; they are declared
        // before the subscription and so outlive it.
        auto sub = db->watch(QStringLiteral("SELECT count(*) AS n FROM sales"), {}, [&](const Rows&) {
            ++delivered;
            deliveredAt = clock.nsecsElapsed();
        });
        while (delivered < 1) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // The watch's initial result has been received by now, so the callbacks counted from here
        // follow the writes.
        for (int n = 0; n < 20; ++n) {
            // Starts at the first sale this database hasn't seen: with 500 transactions, sales 500
            // to 519.
            const Sale& s = sales[count + n];
            // Read before the write, so a result that arrives while runTask is still running also
            // ends the wait. In that case the time from commit comes out negative.
            const int before = delivered;
            const qint64 called = clock.nsecsElapsed();
            runTask(db->writeTransaction([&s](Transaction& tx) { postThrough(tx, s); }));
            const qint64 committed = clock.nsecsElapsed();
            while (delivered == before) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            fromCommit.push_back((deliveredAt - committed) / 1e6);
            fromCall.push_back((deliveredAt - called) / 1e6);
        }
    }

    std::printf(
        "sale posting (1 sale, %d lines, %d stock updates, %d outbox rows per transaction), %d "
        "transactions\n",
        kLines, kLines, 2 * kLines, count);
    std::printf("  raw sqlite3:                 %8.1f transactions/s\n", rawRate);
    std::printf("  powerSyncDb.writeTransaction: %8.1f transactions/s\n", oursRate);
    std::printf("  ratio raw/ours:              %8.2f\n", rawRate / oursRate);
    // Rate over rate equals time over time the other way round: 200 raw against 160 through the
    // repository is 1.25, so a sale takes 1.25 times as long.
    const double repoRatio = repoRawRate / repoRate;
    std::printf(
        "SalesRepository::createSale (%d product lines and a client, queue rows included), %d sales "
        "in %d alternating rounds\n",
        kLines, saleCount, kRounds);
    std::printf("  raw sqlite3, same statements: %8.1f sales/s\n", repoRawRate);
    std::printf("  SalesRepository::createSale:  %8.1f sales/s\n", repoRate);
    std::printf("  ratio raw/ours:              %8.2f (median of the rounds %.2f)\n", repoRatio,
                median(roundRatios));
    // A tab-separated line with the verdict, which is judged on the ratio of the total times and
    // not on the median of the rounds.
    std::printf(
        "ROW\tsale posting, %d lines (bench/localdb)\traw sqlite3 %.0f sales/s\t%.0f sales/s\t%.2f×\t≤ "
        "1.3×\t%s\n",
        kLines, repoRawRate, repoRate, repoRatio, repoRatio <= 1.3 ? "yes" : "no");
    std::printf("watch delay (median of %zu, coalescing window %d ms)\n", fromCommit.size(),
                PowerSyncDb::kWatchCoalesceMs);
    std::printf("  committed write -> callback: %8.2f ms\n", median(fromCommit));
    std::printf("  write call -> callback:      %8.2f ms\n", median(fromCall));
    // Missing the 1.3 limit changes only the printed verdict, not the exit code.
    return 0;
}
