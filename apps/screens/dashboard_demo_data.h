#pragma once

// A shop's trading history written straight into a local database file with sqlite3: sales with their
// lines (products and services, clients on some), goods receipts, transfers, write-offs, expenses and
// audits, from a fixed seed. The dashboard's benchmark fills a busy year with it; the screenshots a
// small month over the demo company's own catalogue.

#include <sqlite3.h>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace velkaro::demo {

// One sqlite3 connection to a file in WAL mode; failures end the program with the statement's error.
struct RawDb {
    sqlite3* db = nullptr;
    explicit RawDb(const QString& path);
    ~RawDb();
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;
    void exec(const char* sql);
    sqlite3_stmt* prepare(const QString& sql);
};

// Binds values in order (null, real, integer, else text) after resetting the statement.
void bindAll(sqlite3_stmt* st, const QVariantList& values);

struct DemoProduct {
    QString id;
    QString name;
    double price = 0;
    double cost = 0;
};

struct DemoParty {
    QString id;
    QString name;
};

struct TradingPlan {
    QString companyId = QStringLiteral("co-1");
    QStringList warehouses{QStringLiteral("w1"), QStringLiteral("w2"), QStringLiteral("w3")};
    QDate today{2026, 12, 14};
    int days = 365;
    int salesPerDay = 500;
    // Products written per warehouse (named "Товар N"); ignored when `catalogue` is given.
    int productsPerWarehouse = 3000;
    // Sell these (in every warehouse) instead of writing products of its own.
    QList<DemoProduct> catalogue;
    int auditItems = 3000;  // lines of each audit (on the 1st and the 15th)
    quint32 seed = 20261214;
    // Who buys on account, what services are sold and who performs them; empty: a built-in list of
    // plausible ones.
    QList<DemoParty> clients;
    QStringList services;
    QStringList executors;
    // Nothing is written after this moment: today's operations fall into the part of the day gone by.
    // Invalid: the whole of `today`.
    QDateTime until;
};

struct TradingCounts {
    qint64 sales = 0;
    qint64 lines = 0;
};

// Writes the history in one transaction and analyses the file.
TradingCounts generateTrading(const QString& path, const TradingPlan& plan);

}  // namespace velkaro::demo
