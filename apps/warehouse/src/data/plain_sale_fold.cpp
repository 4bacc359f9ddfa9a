#include "data/plain_sale_fold.h"

#include "data/sale_day_totals.h"
#include "data/sqlite_connection.h"

#include <sqlite3.h>

#include <QDate>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace velkaro {

namespace {

// ---- values as SQLite computes them ----

// A value of a number column as SQLite holds it.
struct Num {
    enum Type : unsigned char { Null, Int, Real };
    Type type = Null;
    union {
        qint64 i = 0;
        double r;
    };

    static Num integer(qint64 v) {
        Num n;
        n.type = Int;
        n.i = v;
        return n;
    }
    static Num real(double v) {
        Num n;
        n.type = Real;
        n.r = v;
        return n;
    }
    bool null() const { return type == Null; }
    double asDouble() const { return type == Int ? double(i) : r; }
    bool aboveZero() const { return type == Int ? i > 0 : type == Real && r > 0; }
};

// a * b as SQLite multiplies: NULL with a NULL, whole numbers whole unless the product overflows, else
// real, NaN as NULL.
Num times(const Num& a, const Num& b) {
    if (a.null() || b.null()) return {};
    if (a.type == Num::Int && b.type == Num::Int) {
        qint64 out = 0;
        if (!__builtin_mul_overflow(a.i, b.i, &out)) return Num::integer(out);
    }
    const double r = a.asDouble() * b.asDouble();
    return std::isnan(r) ? Num{} : Num::real(r);
}

// SUM() and TOTAL() as SQLite adds: every value into a real sum (TOTAL()); the whole numbers also into
// a whole sum, which SUM() gives while no real came in. An overflow of it (an error of SUM()) leaves
// the batch to the statements, which report it as they do.
struct Sum {
    qint64 whole = 0;
    double real = 0;
    uint32_t count = 0;  // COUNT(x): the values not NULL
    bool approx = false;

    bool add(const Num& v) {
        if (v.null()) return true;
        ++count;
        if (v.type == Num::Real) {
            real += v.r;
            approx = true;
            return true;
        }
        real += double(v.i);
        return approx || !__builtin_add_overflow(whole, v.i, &whole);
    }
    bool add(const Sum& o) {
        count += o.count;
        real += o.real;
        approx = approx || o.approx;
        return approx || !__builtin_add_overflow(whole, o.whole, &whole);
    }
    // COALESCE(SUM(x), 0)
    Num sumOrZero() const {
        return !count ? Num::integer(0) : approx ? Num::real(real) : Num::integer(whole);
    }
};

// Whether `t` is a time in the local form "yyyy-MM-ddTHH:mm:ss[.digits]" of a real date and hour, as
// the statements' test of it reads it.
bool localFormTime(std::string_view t) {
    if (t.size() < 19) return false;
    const auto digit = [&t](size_t i, char high = '9') { return t[i] >= '0' && t[i] <= high; };
    for (size_t i : {0, 1, 2, 3, 6, 9, 12, 15, 18})
        if (!digit(i)) return false;
    if (t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':') return false;
    if (!digit(5, '1') || !digit(8, '3') || !digit(11, '2') || !digit(14, '5') || !digit(17, '5'))
        return false;
    if (t.size() > 19) {
        if (t[19] != '.' || t.size() == 20) return false;
        for (size_t i = 20; i < t.size(); ++i)
            if (!digit(i)) return false;
    }
    const auto number = [&t](size_t from, size_t n) {
        int v = 0;
        for (size_t i = from; i < from + n; ++i) v = v * 10 + (t[i] - '0');
        return v;
    };
    return number(11, 2) <= 23 && QDate::isValid(number(0, 4), number(5, 2), number(8, 2));
}

// ---- texts and keys by number ----

// Texts kept one after another in one buffer, each found again through its hash in an open-addressed
// table, numbered in the order first added: a year's sale ids and lines take no allocation each.
class TextTable {
public:
    // The text's number, and whether it was added now.
    std::pair<uint32_t, bool> add(std::string_view t) {
        if ((count() + 1) * 2 > m_slots.size()) grow();
        const size_t h = std::hash<std::string_view>{}(t);
        for (size_t i = h & m_mask;; i = (i + 1) & m_mask) {
            Slot& s = m_slots[i];
            if (s.id == kEmpty) {
                s = {uint32_t(h), uint32_t(count())};
                m_bytes.append(t);
                m_ends.push_back(m_bytes.size());
                return {s.id, true};
            }
            if (s.hash == uint32_t(h) && text(s.id) == t) return {s.id, false};
        }
    }
    std::optional<uint32_t> find(std::string_view t) const {
        if (m_slots.empty()) return std::nullopt;
        const size_t h = std::hash<std::string_view>{}(t);
        for (size_t i = h & m_mask;; i = (i + 1) & m_mask) {
            const Slot& s = m_slots[i];
            if (s.id == kEmpty) return std::nullopt;
            if (s.hash == uint32_t(h) && text(s.id) == t) return s.id;
        }
    }
    // Valid until the next text is added.
    std::string_view text(uint32_t id) const {
        const size_t from = id ? m_ends[id - 1] : 0;
        return {m_bytes.data() + from, m_ends[id] - from};
    }
    size_t count() const { return m_ends.size(); }
    void reserve(size_t n, size_t bytes) {
        m_bytes.reserve(bytes);
        m_ends.reserve(n);
        while (m_slots.size() < 2 * n) grow();
    }
    // Each number's place in the texts' byte order (SQLite's for text).
    std::vector<uint32_t> ranks() const {
        std::vector<uint32_t> order(count());
        for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) { return text(a) < text(b); });
        std::vector<uint32_t> rank(order.size());
        for (uint32_t i = 0; i < order.size(); ++i) rank[order[i]] = i;
        return rank;
    }

private:
    static constexpr uint32_t kEmpty = ~uint32_t(0);
    struct Slot {
        uint32_t hash = 0;
        uint32_t id = kEmpty;
    };
    void grow() {
        m_slots.assign(std::max<size_t>(64, m_slots.size() * 2), Slot{});
        m_mask = m_slots.size() - 1;
        for (uint32_t id = 0; id < count(); ++id) {
            const size_t h = std::hash<std::string_view>{}(text(id));
            size_t i = h & m_mask;
            while (m_slots[i].id != kEmpty) i = (i + 1) & m_mask;
            m_slots[i] = {uint32_t(h), id};
        }
    }
    std::string m_bytes;
    std::vector<size_t> m_ends;
    std::vector<Slot> m_slots;
    size_t m_mask = 0;
};

// Groups by a key of N numbers (texts' numbers or whole numbers) in one open-addressed table: a year's
// lines touch a few hundred thousand keys, each many times.
template <size_t N, typename T>
class Groups {
public:
    using Key = std::array<uint32_t, N>;

    T& operator[](const Key& k) {
        if ((m_entries.size() + 1) * 2 > m_slots.size()) grow();
        for (size_t i = hash(k) & m_mask;; i = (i + 1) & m_mask) {
            const uint32_t s = m_slots[i];
            if (s == kEmpty) {
                m_slots[i] = uint32_t(m_entries.size());
                m_entries.emplace_back(k, T{});
                return m_entries.back().second;
            }
            if (m_entries[s].first == k) return m_entries[s].second;
        }
    }
    const std::vector<std::pair<Key, T>>& entries() const { return m_entries; }
    // Room for up to `n` groups, taken as they come: growing step by step would copy every group each
    // time.
    void reserve(size_t n) { m_entries.reserve(n); }

private:
    static constexpr uint32_t kEmpty = ~uint32_t(0);
    static size_t hash(const Key& k) {
        uint64_t h = 0;
        for (const uint32_t v : k) h = (h ^ v) * 0x9E3779B97F4A7C15ull;
        return size_t(h ^ (h >> 29));
    }
    void grow() {
        m_slots.assign(std::max<size_t>(64, m_slots.size() * 2), kEmpty);
        m_mask = m_slots.size() - 1;
        for (uint32_t e = 0; e < m_entries.size(); ++e) {
            size_t i = hash(m_entries[e].first) & m_mask;
            while (m_slots[i] != kEmpty) i = (i + 1) & m_mask;
            m_slots[i] = e;
        }
    }
    std::vector<uint32_t> m_slots;
    size_t m_mask = 0;
    std::vector<std::pair<Key, T>> m_entries;
};

// ---- reading ----

// The columns of a row as the fold takes them; `ok` turns false at a value in another form than the
// program's writers give.
struct Columns {
    sqlite3_stmt* st;
    bool ok = true;

    // Text, or NULL where `null` is given; never a blob, nor a text with a zero byte.
    std::string_view text(int i, bool* null = nullptr) {
        const int type = sqlite3_column_type(st, i);
        if (null) *null = type == SQLITE_NULL;
        if (type == SQLITE_NULL && null) return {};
        if (type != SQLITE_TEXT) {
            ok = false;
            return {};
        }
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        const std::string_view v(p, size_t(sqlite3_column_bytes(st, i)));
        if (v.find('\0') != std::string_view::npos) ok = false;
        return v;
    }
    Num number(int i) {
        switch (sqlite3_column_type(st, i)) {
            case SQLITE_NULL:
                return {};
            case SQLITE_INTEGER:
                return Num::integer(sqlite3_column_int64(st, i));
            case SQLITE_FLOAT:
                if (const double r = sqlite3_column_double(st, i); std::isfinite(r)) return Num::real(r);
                break;
            default:
                break;
        }
        ok = false;
        return {};
    }
};

// A text as the sums key it: '' for NULL, '=' before any text.
std::string_view textKey(std::string& buffer, std::string_view v, bool null) {
    buffer.clear();
    if (!null) {
        buffer += '=';
        buffer += v;
    }
    return buffer;
}

const char* const kSaleColumns =
    "id, company_id, warehouse_id, created_at, status, sale_type, total_amount, client_id, client_name";

struct Sale {
    // Texts' numbers; the warehouse as the sums key it ('' without one, 'w' and the id).
    uint32_t company = 0, warehouse = 0, month = 0, day = 0;
    uint32_t client = 0, clientName = 0;
    uint32_t place = 0;    // company, warehouse, month and till as one number
    uint32_t time = 0;     // where the time's text starts among the times
    uint64_t timeKey = 0;  // its first nineteen characters' digits as a number: they order as its text
    uint8_t timeLength = 0;
    Num total;
    Sum cost;  // cost_price * quantity of its lines whose share is added
    bool hasClient = false, completed = false, till = false;
    bool whole = false;  // pending itself: its own share is added too, not only its pending lines'
};

// A line's own keys: name, type, kind and executor as the sums key them, and its product.
struct Article {
    uint32_t name = 0, type = 0, kind = 0, executor = 0, product = 0;
    bool hasProduct = false;
};

constexpr uint32_t kNone = ~uint32_t(0);

// The sale with the latest time of a group, with that time's key at hand.
struct Latest {
    uint64_t key = 0;
    uint32_t sale = kNone;
};

// The lines of one place (company, warehouse, month, till) and article: every sum a summary of lines
// takes from them.
struct LineGroup {
    Sum qty, byPrice, byCost;  // quantity, quantity * price, quantity * cost (NULL as 0)
    double costTotal = 0;      // TOTAL(cost_price * quantity)
    uint32_t lines = 0;
    Latest last;
};

// A sale's time as text.
std::string_view timeOf(const std::vector<Sale>& sales, const std::string& times, uint32_t sale) {
    return std::string_view(times).substr(sales[sale].time, sales[sale].timeLength);
}
// Keeps the later of a group's latest time and another, as MAX() of the texts.
void offer(Latest& last, const Latest& other, const std::vector<Sale>& sales, const std::string& times) {
    if (other.sale == kNone) return;
    if (last.sale == kNone || other.key > last.key ||
        (other.key == last.key && timeOf(sales, times, last.sale) < timeOf(sales, times, other.sale)))
        last = other;
}

// The lines of completed sales whose articles fall to one part, added up by place and article: the
// articles numbered by their text, the groups keyed by the sale's place and that number.
struct LinePartition {
    TextTable articles;
    Groups<2, LineGroup> groups;
    bool ok = true;  // no whole-number sum overflowed, nothing failed
};

// One line as the reading thread hands it on; its article's text lies in the batch's bytes.
struct LineRecord {
    uint32_t sale;
    uint32_t from, length;
    Num qty, price, cost;
};
struct LineBatch {
    std::vector<LineRecord> lines;
    std::string bytes;
};

// Hands the lines read on the database's thread to a few threads that add them up, each the lines of
// its own articles (so no two hold a group of the same key); without threads, adds them up itself.
class LinePipeline {
public:
    LinePipeline(const std::vector<Sale>& sales, const std::string& times, int threads, size_t lines)
        : m_sales(sales),
          m_times(times),
          m_parts(size_t(std::max(threads, 1))),
          m_channels(size_t(threads)),
          m_filling(m_parts.size()) {
        for (LinePartition& p : m_parts) p.groups.reserve(std::min(lines, 2 * lines / m_parts.size()));
        for (int i = 0; i < threads; ++i) m_threads.emplace_back([this, i] { consume(size_t(i)); });
    }
    ~LinePipeline() { stop(); }
    LinePipeline(const LinePipeline&) = delete;
    LinePipeline& operator=(const LinePipeline&) = delete;

    void push(uint32_t sale, std::string_view article, const Num& qty, const Num& price, const Num& cost) {
        const size_t part = m_parts.size() == 1 ? 0 : std::hash<std::string_view>{}(article) % m_parts.size();
        LineBatch& b = m_filling[part];
        b.lines.push_back({sale, uint32_t(b.bytes.size()), uint32_t(article.size()), qty, price, cost});
        b.bytes += article;
        if (b.lines.size() == kBatch) send(part);
    }
    // Every line added up; false when a whole-number sum overflowed.
    bool finish() {
        for (size_t part = 0; part < m_filling.size(); ++part) send(part);
        stop();
        for (const LinePartition& p : m_parts)
            if (!p.ok) return false;
        return true;
    }
    const std::vector<LinePartition>& partitions() const { return m_parts; }

private:
    static constexpr size_t kBatch = 4096;
    struct Channel {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<LineBatch> full;
        std::vector<LineBatch> spare;  // emptied batches, filled again instead of new ones
        bool closed = false;
    };

    void send(size_t part) {
        LineBatch& b = m_filling[part];
        if (b.lines.empty()) return;
        if (m_threads.empty()) {
            add(m_parts[part], b);
            b.lines.clear();
            b.bytes.clear();
            return;
        }
        Channel& c = m_channels[part];
        std::unique_lock lock(c.mutex);
        // A part that falls behind holds the reading back rather than the batches piling up.
        c.changed.wait(lock, [&c] { return c.full.size() < 8; });
        c.full.push_back(std::move(b));
        b = LineBatch{};
        if (!c.spare.empty()) {
            b = std::move(c.spare.back());
            c.spare.pop_back();
        }
        c.changed.notify_all();
    }

    void consume(size_t part) {
        Channel& c = m_channels[part];
        for (;;) {
            LineBatch b;
            {
                std::unique_lock lock(c.mutex);
                c.changed.wait(lock, [&c] { return !c.full.empty() || c.closed; });
                if (c.full.empty()) return;
                b = std::move(c.full.front());
                c.full.pop_front();
                c.changed.notify_all();
            }
            // A part that cannot take its lines (out of memory) leaves the batch to the statements.
            try {
                if (m_parts[part].ok) add(m_parts[part], b);
            } catch (const std::exception&) {
                m_parts[part].ok = false;
            }
            b.lines.clear();
            b.bytes.clear();
            const std::lock_guard lock(c.mutex);
            c.spare.push_back(std::move(b));
        }
    }

    void add(LinePartition& p, const LineBatch& batch) const {
        for (const LineRecord& r : batch.lines) {
            const uint32_t article =
                p.articles.add(std::string_view(batch.bytes).substr(r.from, r.length)).first;
            LineGroup& g = p.groups[{m_sales[r.sale].place, article}];
            const Num byCost = times(r.cost, r.qty);
            ++g.lines;
            if (!byCost.null()) g.costTotal += byCost.asDouble();
            p.ok = p.ok && g.qty.add(r.qty) && g.byPrice.add(times(r.qty, r.price)) &&
                   g.byCost.add(r.cost.null() ? times(r.qty, Num::integer(0)) : byCost);
            offer(g.last, {m_sales[r.sale].timeKey, r.sale}, m_sales, m_times);
        }
    }

    void stop() {
        for (Channel& c : m_channels) {
            const std::lock_guard lock(c.mutex);
            c.closed = true;
            c.changed.notify_all();
        }
        for (std::thread& t : m_threads) t.join();
        m_threads.clear();
    }

    const std::vector<Sale>& m_sales;
    const std::string& m_times;
    std::vector<LinePartition> m_parts;
    std::deque<Channel> m_channels;
    std::vector<LineBatch> m_filling;
    std::vector<std::thread> m_threads;
};

struct DayTotals {
    qint64 sales = 0;
    double revenue = 0, goodsCost = 0, chart = 0;
};
struct MonthTotals {
    qint64 sales = 0;
    double revenue = 0;
};
struct LineTotals {
    qint64 lines = 0;
    Sum qty;
    double revenue = 0, cost = 0;
};
struct NameTotals {
    qint64 lines = 0;
    Sum qty, revenue, cost;
    Latest last;
};
// Rows counted, a sum with how many of its values were not NULL, and the latest time: a product's
// lines and their quantity, a client's sales and their total.
struct CountedTotals {
    qint64 rows = 0;
    Sum sum;
    Latest last;
};

// ---- writing ----

void bindNum(sqlite3_stmt* st, int i, const Num& v) {
    switch (v.type) {
        case Num::Null:
            sqlite3_bind_null(st, i);
            break;
        case Num::Int:
            sqlite3_bind_int64(st, i, v.i);
            break;
        case Num::Real:
            sqlite3_bind_double(st, i, v.r);
            break;
    }
}

// One summary as the fold writes it: its key columns (`whole` marks by bit those of whole numbers, the
// rest hold texts' numbers), its sums, and whether it keeps the latest time.
struct Table {
    const char* name;
    QStringList keys;
    QStringList sums;
    bool last;
    uint32_t whole = 0;

    // Rows that add to the rows of the same key: sums added, the latest time kept.
    QString upsert(int rows) const {
        QStringList columns = keys + sums, set;
        for (const QString& s : sums) set << QStringLiteral("%1 = %1 + excluded.%1").arg(s);
        if (last) {
            columns << QStringLiteral("last");
            set << QStringLiteral("last = MAX(last, excluded.last)");
        }
        const QString row = QStringLiteral("(%1)").arg(
            QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
        return QStringLiteral("INSERT INTO main.%1 (%2) VALUES %3 ON CONFLICT (%4) DO UPDATE SET %5")
            .arg(QLatin1String(name), columns.join(QStringLiteral(", ")),
                 QStringList(rows, row).join(QStringLiteral(", ")), keys.join(QStringLiteral(", ")),
                 set.join(QStringLiteral(", ")));
    }
};

// Rows written by one statement: each statement's run costs about as much as a row.
constexpr int kRowsPerStatement = 256;

// From this many groups on, the summaries are made and ordered side by side.
constexpr size_t kWide = 20000;

// Runs the jobs, side by side when `wide` (the first on this thread); false when one gives false. A
// job's failure is thrown again once all have ended.
bool sideBySide(bool wide, const std::vector<std::function<bool()>>& jobs) {
    std::vector<char> done(jobs.size(), 0);
    std::vector<std::exception_ptr> failed(jobs.size());
    const auto run = [&](size_t i) {
        try {
            done[i] = jobs[i]() ? 1 : 0;
        } catch (...) {
            failed[i] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    for (size_t i = 1; i < jobs.size(); ++i) {
        if (wide)
            threads.emplace_back(run, i);
        else
            run(i);
    }
    run(0);
    for (std::thread& t : threads) t.join();
    for (const std::exception_ptr& e : failed)
        if (e) std::rethrow_exception(e);
    return std::all_of(done.begin(), done.end(), [](char d) { return d == 1; });
}

class Fold {
public:
    explicit Fold(SqliteConnection& c) : m_c(c) {}

    bool read(qint64 salesFolded, qint64 linesFolded) {
        const size_t lines = reserve(salesFolded, linesFolded);
        if (!readSales(
                QStringLiteral("SELECT %1 FROM main.sales WHERE rowid > ?").arg(QLatin1String(kSaleColumns)),
                {salesFolded}))
            return false;
        const size_t pendingSales = m_sales.size();
        // The sales folded before of the pending lines, for their keys: none when nothing was.
        if (salesFolded > 0 &&
            !readSales(
                QStringLiteral("SELECT %1 FROM main.sales WHERE rowid <= ? AND id IN (SELECT sale_id FROM "
                               "main.sale_items WHERE rowid > ?)")
                    .arg(QLatin1String(kSaleColumns)),
                {salesFolded, linesFolded}))
            return false;
        for (size_t i = 0; i < pendingSales; ++i) m_sales[i].whole = true;
        // Beside a large batch, the lines are added up on other threads while this one reads them.
        const int threads =
            lines < 20000 ? 0 : std::clamp(int(std::thread::hardware_concurrency()) - 1, 0, 3);
        LinePipeline pipeline(m_sales, m_times, threads, lines);
        if (!feedLines(QStringLiteral(
                           "SELECT sale_id, product_id, product_name, item_type, executor_name, quantity, "
                           "selling_price, cost_price FROM main.sale_items WHERE rowid > ?"),
                       {linesFolded}, pipeline))
            return false;
        // Lines written before their sale came in (the sale's share takes them all).
        if (linesFolded > 0 && pendingSales > 0 &&
            !feedLines(QStringLiteral(
                           "SELECT L.sale_id, L.product_id, L.product_name, L.item_type, L.executor_name, "
                           "L.quantity, L.selling_price, L.cost_price FROM main.sales S CROSS JOIN "
                           "main.sale_items L ON L.sale_id = S.id WHERE S.rowid > ? AND L.rowid <= ?"),
                       {salesFolded, linesFolded}, pipeline))
            return false;
        return pipeline.finish() && addSales() && rollUpLines(pipeline);
    }

    void write() {
        m_ranks = m_texts.ranks();
        const Table day{kSaleDayTotals,
                        {"company_id", "day", "warehouse"},
                        {"sales", "revenue", "goods_cost", "chart_revenue", "odd_times"},
                        false};
        const Table month{kSaleMonthTotals,
                          {"company", "warehouse", "month", "till"},
                          {"sales", "revenue"},
                          false,
                          1u << 3};
        const Table line{kSaleLineTotals,
                         {"company", "warehouse", "month", "till", "name", "type"},
                         {"lines", "qty", "revenue", "cost"},
                         false,
                         1u << 3};
        const Table name{kSaleNameTotals,
                         {"company", "month", "warehouse", "name", "kind", "executor"},
                         {"lines", "qty_n", "qty", "revenue_n", "revenue", "cost"},
                         true};
        const Table product{kSaleProductTotals,
                            {"company", "product", "month", "warehouse"},
                            {"lines", "qty_n", "qty"},
                            true};
        const Table client{kSaleClientTotals,
                           {"company", "month", "warehouse", "client", "client_name"},
                           {"sales", "spent_n", "spent"},
                           true};
        // The large summaries are put in order side by side, then written one after another.
        std::vector<uint32_t> lineOrder, nameOrder, productOrder, clientOrder;
        sideBySide(m_line.entries().size() >= kWide, {[&] {
                                                          lineOrder = inKeyOrder(line, m_line);
                                                          return true;
                                                      },
                                                      [&] {
                                                          nameOrder = inKeyOrder(name, m_name);
                                                          return true;
                                                      },
                                                      [&] {
                                                          productOrder = inKeyOrder(product, m_product);
                                                          return true;
                                                      },
                                                      [&] {
                                                          clientOrder = inKeyOrder(client, m_client);
                                                          return true;
                                                      }});
        writeGroups(day, m_day, inKeyOrder(day, m_day), [](sqlite3_stmt* st, int i, const DayTotals& t) {
            sqlite3_bind_int64(st, i, t.sales);
            sqlite3_bind_double(st, i + 1, t.revenue);
            sqlite3_bind_double(st, i + 2, t.goodsCost);
            sqlite3_bind_double(st, i + 3, t.chart);
            sqlite3_bind_int64(st, i + 4, 0);
        });
        writeGroups(month, m_month, inKeyOrder(month, m_month),
                    [](sqlite3_stmt* st, int i, const MonthTotals& t) {
                        sqlite3_bind_int64(st, i, t.sales);
                        sqlite3_bind_double(st, i + 1, t.revenue);
                    });
        writeGroups(line, m_line, lineOrder, [](sqlite3_stmt* st, int i, const LineTotals& t) {
            sqlite3_bind_int64(st, i, t.lines);
            bindNum(st, i + 1, t.qty.sumOrZero());
            sqlite3_bind_double(st, i + 2, t.revenue);
            sqlite3_bind_double(st, i + 3, t.cost);
        });
        writeGroups(name, m_name, nameOrder, [this](sqlite3_stmt* st, int i, const NameTotals& t) {
            sqlite3_bind_int64(st, i, t.lines);
            sqlite3_bind_int64(st, i + 1, t.qty.count);
            bindNum(st, i + 2, t.qty.sumOrZero());
            sqlite3_bind_int64(st, i + 3, t.revenue.count);
            bindNum(st, i + 4, t.revenue.sumOrZero());
            bindNum(st, i + 5, t.cost.sumOrZero());
            bindTime(st, i + 6, t.last);
        });
        const auto counted = [this](sqlite3_stmt* st, int i, const CountedTotals& t) {
            sqlite3_bind_int64(st, i, t.rows);
            sqlite3_bind_int64(st, i + 1, t.sum.count);
            bindNum(st, i + 2, t.sum.sumOrZero());
            bindTime(st, i + 3, t.last);
        };
        writeGroups(product, m_product, productOrder, counted);
        writeGroups(client, m_client, clientOrder, counted);
    }

private:
    // Room for the pending rows, from the tables' last rowids (at most a few million: a bound, not a
    // need).
    size_t reserve(qint64 salesFolded, qint64 linesFolded) {
        const Row last =
            m_c.queryFirst(QStringLiteral("SELECT (SELECT COALESCE(MAX(rowid), 0) FROM main.sales) AS "
                                          "sales, (SELECT COALESCE(MAX(rowid), 0) FROM main.sale_items) "
                                          "AS lines"),
                           {})
                .value_or(Row());
        static constexpr qint64 kAtMost = qint64(1) << 22;
        const auto pending = [&last](const char* table, qint64 folded) {
            return size_t(
                std::clamp<qint64>(last.value(QLatin1String(table)).toLongLong() - folded, 0, kAtMost));
        };
        const size_t sales = pending("sales", salesFolded), lines = pending("lines", linesFolded);
        m_sales.reserve(sales);
        m_saleIds.reserve(sales, sales * 16);
        m_times.reserve(sales * 26);
        return lines;
    }

    uint32_t text(std::string_view t) { return m_texts.add(t).first; }

    bool readSale(sqlite3_stmt* st, Sale& s) {
        Columns col{st};
        bool null = false;
        s.company = text(col.text(1));
        const std::string_view warehouse = col.text(2, &null);
        m_buffer.clear();
        if (!null) {
            m_buffer += 'w';
            m_buffer += warehouse;
        }
        s.warehouse = text(m_buffer);
        const std::string_view time = col.text(3);
        if (!col.ok || !localFormTime(time)) return false;
        // A local-form time is at most 255 characters here; a longer one is left to the statements.
        if (time.size() > 255 || m_times.size() + time.size() > kNone) return false;
        s.time = uint32_t(m_times.size());
        s.timeLength = uint8_t(time.size());
        m_times.append(time);
        s.timeKey = 0;
        for (const char c : time.substr(0, 19))
            if (c >= '0' && c <= '9') s.timeKey = s.timeKey * 10 + uint64_t(c - '0');
        s.month = text(time.substr(0, 7));
        s.day = text(time.substr(0, 10));
        const std::string_view status = col.text(4, &null);
        s.completed = !null && status == "completed";
        const std::string_view type = col.text(5, &null);
        s.till = null || type == "pos";
        s.total = col.number(6);
        const std::string_view client = col.text(7, &null);
        s.hasClient = !null;
        if (s.hasClient) s.client = text(client);
        const std::string_view clientName = col.text(8, &null);
        if (s.hasClient) s.clientName = text(textKey(m_buffer, clientName, null));
        uint32_t& place = m_places[{s.company, s.warehouse, s.month, s.till}];
        if (place == 0) place = uint32_t(m_places.entries().size());
        s.place = place;
        return col.ok;
    }

    // Reads sales into m_sales, each numbered among the ids as its place there; false at a sale in
    // another form (an id given twice would number the sales apart from their places).
    bool readSales(const QString& sql, const QVariantList& params) {
        bool ok = true;
        m_c.each(sql, params, [&](sqlite3_stmt* st) {
            if (!ok) return;
            Sale s;
            Columns id{st};
            ok = readSale(st, s) && m_saleIds.add(id.text(0)).second && id.ok;
            m_sales.push_back(s);
        });
        return ok;
    }

    // The sale of a line: a pending sale or one folded before; kNone for a line without a sale, which
    // adds nothing.
    uint32_t saleOf(std::string_view id) const { return m_saleIds.find(id).value_or(kNone); }

    // Reads the lines, adds each line's cost to its sale's and hands the lines of completed sales on.
    bool feedLines(const QString& sql, const QVariantList& params, LinePipeline& pipeline) {
        bool ok = true;
        m_c.each(sql, params, [&](sqlite3_stmt* st) {
            if (ok) ok = feedLine(st, pipeline);
        });
        return ok;
    }
    bool feedLine(sqlite3_stmt* st, LinePipeline& pipeline) {
        Columns col{st};
        const uint32_t sale = saleOf(col.text(0));
        bool noProduct = false, noName = false, noType = false, noExecutor = false;
        const std::string_view fields[] = {col.text(1, &noProduct), col.text(2, &noName),
                                           col.text(3, &noType), col.text(4, &noExecutor)};
        const bool nulls[] = {noProduct, noName, noType, noExecutor};
        const Num qty = col.number(5), price = col.number(6), cost = col.number(7);
        if (!col.ok) return false;
        if (sale == kNone || !m_sales[sale].completed) return true;
        Sale& s = m_sales[sale];
        if (s.till && !s.cost.add(times(cost, qty))) return false;
        // The article as one text: each field's NULL or text, then a zero byte.
        m_buffer.clear();
        for (int i = 0; i < 4; ++i) {
            m_buffer += nulls[i] ? 'n' : '=';
            m_buffer += fields[i];
            m_buffer += '\0';
        }
        pipeline.push(sale, m_buffer, qty, price, cost);
        return true;
    }

    // A line's own keys from its article's text: name, type, kind and executor as the sums key them,
    // and its product.
    Article articleOf(std::string_view key) {
        std::array<std::string_view, 4> field;
        std::array<bool, 4> null{};
        for (size_t i = 0, from = 0; i < 4; ++i) {
            const size_t end = key.find('\0', from);
            null[i] = key[from] == 'n';
            field[i] = key.substr(from + 1, end - from - 1);
            from = end + 1;
        }
        const auto& [product, name, type, executor] = field;
        const auto& [noProduct, noName, noType, noExecutor] = null;
        Article a;
        a.name = text(textKey(m_buffer, name, noName));
        a.type = text(textKey(m_buffer, type, noType));
        a.kind = noType || type == "product" ? text("g") : text(textKey(m_buffer, type, false));
        a.executor = text(!noType && type == "service" ? textKey(m_buffer, executor, noExecutor) : "");
        a.hasProduct = !noProduct;
        if (a.hasProduct) a.product = text(product);
        return a;
    }

    // The sums of lines from their groups: by month's line, by name (also over all warehouses) and by
    // product.
    bool rollUpLines(const LinePipeline& pipeline) {
        // Each summary has at most a row per group.
        size_t groups = 0;
        for (const LinePartition& p : pipeline.partitions()) groups += p.groups.entries().size();
        m_line.reserve(groups);
        m_name.reserve(groups * 2);
        m_product.reserve(groups);
        std::vector<std::array<uint32_t, 4>> places(m_places.entries().size() + 1);
        for (const auto& [k, id] : m_places.entries()) places[id] = k;
        const uint32_t all = text("*");
        std::vector<std::vector<Article>> articles;
        for (const LinePartition& part : pipeline.partitions()) {
            articles.emplace_back(part.articles.count());
            for (uint32_t i = 0; i < articles.back().size(); ++i)
                articles.back()[i] = articleOf(part.articles.text(i));
        }
        // Every group with its place and article, until `add` gives false.
        const auto each = [&](const auto& add) {
            for (size_t p = 0; p < articles.size(); ++p)
                for (const auto& [key, g] : pipeline.partitions()[p].groups.entries())
                    if (!add(places[key[0]], articles[p][key[1]], g)) return false;
            return true;
        };
        // Each summary from every group, side by side: each job writes only its own table.
        return sideBySide(
            groups >= kWide,
            {[&] {
                 return each([&](const std::array<uint32_t, 4>& place, const Article& a, const LineGroup& g) {
                     const auto& [company, warehouse, month, till] = place;
                     LineTotals& l = m_line[{company, warehouse, month, till, a.name, a.type}];
                     l.lines += g.lines;
                     l.revenue += g.byPrice.real;
                     l.cost += g.costTotal;
                     return l.qty.add(g.qty);
                 });
             },
             [&] {
                 return each([&](const std::array<uint32_t, 4>& place, const Article& a, const LineGroup& g) {
                     const auto& [company, warehouse, month, till] = place;
                     if (!till) return true;
                     for (const uint32_t w : {warehouse, all}) {
                         NameTotals& n = m_name[{company, month, w, a.name, a.kind, a.executor}];
                         n.lines += g.lines;
                         if (!n.qty.add(g.qty) || !n.revenue.add(g.byPrice) || !n.cost.add(g.byCost))
                             return false;
                         offer(n.last, g.last);
                     }
                     return true;
                 });
             },
             [&] {
                 return each([&](const std::array<uint32_t, 4>& place, const Article& a, const LineGroup& g) {
                     if (!a.hasProduct) return true;
                     const auto& [company, warehouse, month, till] = place;
                     CountedTotals& p = m_product[{company, a.product, month, warehouse}];
                     p.rows += g.lines;
                     offer(p.last, g.last);
                     return p.sum.add(g.qty);
                 });
             }});
    }

    bool addSales() {
        const uint32_t all = text("*");
        for (uint32_t i = 0; i < m_sales.size(); ++i) {
            const Sale& s = m_sales[i];
            if (!s.completed) continue;
            if (s.till) {
                DayTotals& d = m_day[{s.company, s.day, s.warehouse}];
                d.goodsCost += s.cost.sumOrZero().asDouble();
                if (s.whole) {
                    ++d.sales;
                    d.revenue += s.total.null() ? 0.0 : s.total.asDouble();
                    d.chart += s.total.aboveZero() ? s.total.asDouble() : 0.0;
                }
            }
            if (!s.whole) continue;
            MonthTotals& m = m_month[{s.company, s.warehouse, s.month, s.till}];
            ++m.sales;
            if (!s.total.null()) m.revenue += s.total.asDouble();
            if (!s.till || !s.hasClient) continue;
            for (const uint32_t w : {s.warehouse, all}) {
                CountedTotals& c = m_client[{s.company, s.month, w, s.client, s.clientName}];
                ++c.rows;
                if (!c.sum.add(s.total)) return false;
                offer(c.last, i);
            }
        }
        return true;
    }

    void offer(Latest& last, const Latest& other) const { velkaro::offer(last, other, m_sales, m_times); }
    void offer(Latest& last, uint32_t sale) const { offer(last, {m_sales[sale].timeKey, sale}); }

    void bindTime(sqlite3_stmt* st, int i, const Latest& last) const {
        const std::string_view t = timeOf(m_sales, m_times, last.sale);
        sqlite3_bind_text64(st, i, t.data(), t.size(), SQLITE_STATIC, SQLITE_UTF8);
    }

    // A summary's groups in their keys' order, so that its rows go into the table's pages one after
    // another.
    template <size_t N, typename T>
    std::vector<uint32_t> inKeyOrder(const Table& table, const Groups<N, T>& groups) const {
        const auto& entries = groups.entries();
        std::vector<std::pair<std::array<uint32_t, N>, uint32_t>> ranked(entries.size());
        for (uint32_t e = 0; e < entries.size(); ++e) {
            ranked[e].second = e;
            for (size_t c = 0; c < N; ++c)
                ranked[e].first[c] =
                    (table.whole >> c) & 1u ? entries[e].first[c] : m_ranks[entries[e].first[c]];
        }
        std::sort(ranked.begin(), ranked.end());
        std::vector<uint32_t> order(ranked.size());
        for (size_t i = 0; i < ranked.size(); ++i) order[i] = ranked[i].second;
        return order;
    }

    // Writes a summary's groups in the order given; `bind` binds a group's sums from the parameter given
    // on.
    template <size_t N, typename T, typename Bind>
    void writeGroups(const Table& table, const Groups<N, T>& groups, const std::vector<uint32_t>& order,
                     Bind bind) {
        const auto& entries = groups.entries();
        const int perRow = int(N + size_t(table.sums.size()) + (table.last ? 1 : 0));
        size_t next = 0;
        const auto bindRows = [&](sqlite3_stmt* st, size_t rows) {
            if (next + rows > order.size()) return false;
            for (size_t r = 0; r < rows; ++r) {
                const auto& [key, value] = entries[order[next++]];
                const int first = int(r) * perRow + 1;
                for (size_t c = 0; c < N; ++c) {
                    if ((table.whole >> c) & 1u) {
                        sqlite3_bind_int64(st, first + int(c), key[c]);
                    } else {
                        const std::string_view t = m_texts.text(key[c]);
                        sqlite3_bind_text64(st, first + int(c), t.data(), t.size(), SQLITE_STATIC,
                                            SQLITE_UTF8);
                    }
                }
                bind(st, first + int(N), value);
            }
            return true;
        };
        if (order.size() >= size_t(kRowsPerStatement))
            m_c.executeEach(table.upsert(kRowsPerStatement),
                            [&](sqlite3_stmt* st) { return bindRows(st, kRowsPerStatement); });
        if (next < order.size())
            m_c.executeEach(table.upsert(1), [&](sqlite3_stmt* st) { return bindRows(st, 1); });
    }

    SqliteConnection& m_c;
    std::string m_buffer;
    TextTable m_texts;  // every text a key holds
    std::vector<uint32_t> m_ranks;
    std::string m_times;  // the sales' times one after another
    std::vector<Sale> m_sales;
    TextTable m_saleIds;                 // the sales' ids, numbered as their places in m_sales
    Groups<4, uint32_t> m_places;        // company, warehouse, month, till → its number, from 1
    Groups<3, DayTotals> m_day;
    Groups<4, MonthTotals> m_month;
    Groups<6, LineTotals> m_line;
    Groups<6, NameTotals> m_name;
    Groups<4, CountedTotals> m_product;
    Groups<5, CountedTotals> m_client;
};

}  // namespace

bool foldPlainSales(SqliteConnection& connection, qint64 sales, qint64 lines) {
    Fold fold(connection);
    if (!fold.read(sales, lines)) return false;
    fold.write();
    return true;
}

}  // namespace velkaro
