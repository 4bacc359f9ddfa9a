// What velkaro-backend's pages cost: the product list of one warehouse (50 000 products by default) read
// page by page over HTTP as a till reads it (key after key, 1000 rows a page), against PostgreSQL
// building the same JSON of the same rows in one query, under the same session and row policies.
// Between the two, the same page statements sent straight to PostgreSQL with the server's per-request
// steps (transaction, session settings, session check): so the gap splits into what paging costs
// PostgreSQL and what the server adds (HTTP, copies). Each figure is the median of five rounds.
//
//   bench_backend_pages [products]   (needs VELKARO_TEST_BACKEND_* and VELKARO_TEST_PG_URI, as scripts/bench sets)

#include "support/backend_env.h"

#include "src/pg.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <vector>

using velkaro::backend::PgConnection;
using velkaro::backend::PgResult;

namespace {

constexpr int kPageSize = 1000;

double medianMs(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The id of the last row of a page: rows are objects whose first key is "id", in key order.
QByteArray lastId(const QByteArray& page) {
    const qsizetype at = page.lastIndexOf("{\"id\":\"");
    if (at < 0) return {};
    const qsizetype from = at + 7;
    const qsizetype to = page.indexOf('"', from);
    return to < 0 ? QByteArray() : page.mid(from, to - from);
}

struct Pages {
    qint64 rows = 0;
    qint64 bytes = 0;
    double ms = -1;
};

// The server's per-request steps and the page statement, sent straight to PostgreSQL.
Pages pagesDirect(PgConnection& pg, const QByteArray& claims, const QByteArray& company, const QByteArray& warehouse) {
    Pages out;
    QElapsedTimer t;
    t.start();
    QByteArray after;
    for (;;) {
        pg.exec("BEGIN ISOLATION LEVEL READ COMMITTED READ ONLY");
        pg.exec("SELECT set_config('role', 'authenticated', true), set_config('request.jwt.claims', $1, true), "
                "set_config('request.method', 'GET', true), set_config('request.path', 'products', true)",
                {claims});
        pg.exec("SELECT auth.check_request()");
        const PgResult r = pg.exec(
            "SELECT count(r), coalesce(json_agg(r), '[]')::text FROM (SELECT * FROM public.products AS p "
            "WHERE p.company_id = $1 AND p.warehouse_id = $2 AND ($3::text IS NULL OR p.id > $3) "
            "ORDER BY p.id LIMIT 1000) r",
            {company, warehouse, after.isEmpty() ? std::nullopt : std::optional<QByteArray>(after)});
        pg.exec("COMMIT");
        if (!r.ok()) return out;
        const qint64 n = r.value(0, 0).toLongLong();
        const QByteArray body = r.value(0, 1);
        out.rows += n;
        out.bytes += body.size();
        if (n < kPageSize) break;
        after = lastId(body);
    }
    out.ms = t.nsecsElapsed() / 1e6;
    return out;
}

// The same page bodies, every one of them built by one statement under the same session: the least
// PostgreSQL takes to make the JSON the pages carry (the run checks it is the same number of bytes).
Pages oneQuery(PgConnection& pg, const QByteArray& claims, const QByteArray& company, const QByteArray& warehouse) {
    Pages out;
    QElapsedTimer t;
    t.start();
    pg.exec("BEGIN ISOLATION LEVEL READ COMMITTED READ ONLY");
    pg.exec("SELECT set_config('role', 'authenticated', true), set_config('request.jwt.claims', $1, true)", {claims});
    const PgResult r = pg.exec(
        "SELECT count(*), json_agg(q.r ORDER BY (q.r).id)::text FROM ("
        "SELECT p AS r, (row_number() OVER (ORDER BY p.id) - 1) / 1000 AS page FROM public.products AS p "
        "WHERE p.company_id = $1 AND p.warehouse_id = $2) q GROUP BY q.page ORDER BY q.page",
        {company, warehouse});
    pg.exec("COMMIT");
    if (!r.ok()) return out;
    for (int i = 0; i < r.rows(); ++i) {
        out.rows += r.value(i, 0).toLongLong();
        out.bytes += r.value(i, 1).size();
    }
    out.ms = t.nsecsElapsed() / 1e6;
    return out;
}

// The pages over HTTP, as the till asks for them; the bodies are read, not decoded. As the till does,
// a full last page is followed by one more request, answered "[]".
Pages pagesOverHttp(QNetworkAccessManager& net, const velkaro::test::BackendEnv& env, const QByteArray& token,
                    const QByteArray& company, const QByteArray& warehouse) {
    Pages out;
    QElapsedTimer t;
    t.start();
    QByteArray after;
    for (;;) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("select"), QStringLiteral("*"));
        query.addQueryItem(QStringLiteral("company_id"), QStringLiteral("eq.") + QString::fromUtf8(company));
        query.addQueryItem(QStringLiteral("warehouse_id"), QStringLiteral("eq.") + QString::fromUtf8(warehouse));
        if (!after.isEmpty())
            query.addQueryItem(QStringLiteral("id"), QStringLiteral("gt.") + QString::fromUtf8(after));
        query.addQueryItem(QStringLiteral("order"), QStringLiteral("id.asc"));
        query.addQueryItem(QStringLiteral("limit"), QString::number(kPageSize));
        QUrl url(env.url + QStringLiteral("/rest/v1/products"));
        url.setQuery(query);
        QNetworkRequest request(url);
        request.setRawHeader("apikey", env.key);
        request.setRawHeader("Authorization", "Bearer " + token);
        request.setRawHeader("Accept-Profile", "public");
        QNetworkReply* reply = net.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        if (status != 200) {
            std::fprintf(stderr, "bench_backend_pages: HTTP %d: %s\n", status, body.left(300).constData());
            return out;
        }
        const qint64 n = body.count("{\"id\":\"");
        out.rows += n;
        out.bytes += body.size();
        if (n < kPageSize) break;
        after = lastId(body);
    }
    out.ms = t.nsecsElapsed() / 1e6;
    return out;
}

void row(const char* what, const QString& floor, double measured, double ratio, const char* goal, bool holds) {
    std::printf("ROW\t%s\t%s\t%.1f ms\t%.2f×\t%s\t%s\n", what, qPrintable(floor), measured, ratio, goal,
                holds ? "yes" : "NO");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 50000;
    const auto env = velkaro::test::BackendEnv::fromEnvironment();
    if (!env.available() || env.pgUri.isEmpty()) {
        std::fprintf(stderr, "bench_backend_pages: set VELKARO_TEST_BACKEND_* and VELKARO_TEST_PG_URI (scripts/bench does)\n");
        return 2;
    }
    PgConnection admin(env.pgUri);
    QString error;
    if (!admin.connect(&error)) {
        std::fprintf(stderr, "bench_backend_pages: %s\n", qPrintable(error));
        return 1;
    }
    const QByteArray company = velkaro::test::kDemoCompanyId;
    const QByteArray warehouse = "bench-pages-" + QUuid::createUuid().toString(QUuid::Id128).left(10).toLatin1();
    // Filled by the superuser in one statement: the figures are about reading, not writing.
    if (!admin.exec("INSERT INTO warehouses (id, organization_id, name) VALUES ($1, $2, 'Склад замера')",
                    {warehouse, company}).ok() ||
        !admin.exec("INSERT INTO products (id, company_id, warehouse_id, category_id, name, sku, barcode, cost_price, "
                    "selling_price, quantity, min_stock, unit, created_at, updated_at) "
                    "SELECT $2 || '-p' || lpad(i::text, 6, '0'), $1, $2, 'c' || (i % 12), "
                    "'Вода минеральная ' || i, 'SKU-' || lpad(i::text, 6, '0'), '487' || lpad(i::text, 10, '0'), "
                    "10 + i % 500, 15 + i % 700, i % 300, 10, 'шт', '2025-01-10T09:00:00.000000', "
                    "'2025-01-10T09:00:00.000000' FROM generate_series(0, $3::int - 1) i",
                    {company, warehouse, QByteArray::number(count)}).ok() ||
        !admin.exec("ANALYZE products").ok()) {
        std::fprintf(stderr, "bench_backend_pages: the products could not be written\n");
        return 1;
    }

    const QByteArray token = env.tokenFor(QString::fromUtf8(company), QString::fromUtf8(velkaro::test::kDemoAdminId));
    const QByteArray claims = QJsonDocument::fromJson(QByteArray::fromBase64(
                                                          token.split('.').value(1),
                                                          QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
                                  .toJson(QJsonDocument::Compact);
    QNetworkAccessManager net;
    std::vector<double> floors, direct, http;
    Pages f, d, h;
    for (int round = 0; round < 5; ++round) {
        f = oneQuery(admin, claims, company, warehouse);
        d = pagesDirect(admin, claims, company, warehouse);
        h = pagesOverHttp(net, env, token, company, warehouse);
        if (f.rows != count || d.rows != count || h.rows != count || f.ms < 0 || d.ms < 0 || h.ms < 0 ||
            d.bytes != h.bytes || (h.bytes != f.bytes && h.bytes != f.bytes + 2)) {
            std::fprintf(stderr,
                         "bench_backend_pages: rows read: one query %lld, pages %lld, HTTP %lld of %d; bytes %lld, "
                         "%lld, %lld\n",
                         f.rows, d.rows, h.rows, count, f.bytes, d.bytes, h.bytes);
            return 1;
        }
        floors.push_back(f.ms);
        direct.push_back(d.ms);
        http.push_back(h.ms);
    }
    admin.exec("DELETE FROM products WHERE warehouse_id = $1", {warehouse});
    admin.exec("DELETE FROM warehouses WHERE id = $1", {warehouse});

    const double fm = medianMs(floors), dm = medianMs(direct), hm = medianMs(http);
    std::printf("backend pages, %d products in pages of %d (median of 5)\n", count, kPageSize);
    std::printf("  one query building the JSON:           %8.1f ms  (%.1f MB)\n", fm, f.bytes / 1048576.0);
    std::printf("  the page statements straight to PG:    %8.1f ms  (%.1f MB)\n", dm, d.bytes / 1048576.0);
    std::printf("  the pages over HTTP (velkaro-backend): %8.1f ms  (%.1f MB)\n", hm, h.bytes / 1048576.0);
    std::printf("  shares of the HTTP pages: PostgreSQL's one query %.0f%%, paging and per-request steps %.0f%%, "
                "the server (HTTP, copies) %.0f%%\n",
                100 * fm / hm, 100 * (dm - fm) / hm, 100 * (hm - dm) / hm);
    row("the backend's page reads (bench/backend_pages)", QStringLiteral("one query building the same JSON %1 ms").arg(fm, 0, 'f', 1),
        hm, hm / fm, "≤ 1.5×", hm <= 1.5 * fm);
    row("the page statements alone, no HTTP, reference", QStringLiteral("one query %1 ms").arg(fm, 0, 'f', 1), dm,
        dm / fm, "—", true);
    return 0;
}
