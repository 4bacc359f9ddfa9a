#pragma once

// The store of sales: posting a completed sale, and the table orders of a café (pending sales) that
// are stored first and completed or cancelled later.
//
// Every operation is one write transaction: the stock check, the sale and its lines, the stock taken,
// the ingredients a dish consumes written off, the client's counters and the write-queue rows that
// carry all of it to the backend commit together or not at all. The check runs inside the same
// transaction, so two postings can never both sell the last piece; any failure keeps nothing and
// reaches the caller. The queue starts pushing once the transaction has committed.

#include "data/sale_item_data.h"

#include <qcorotask.h>
#include <QDateTime>
#include <QList>
#include <QLoggingCategory>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

namespace velkaro {

Q_DECLARE_LOGGING_CATEGORY(lcSales)

class PowerSyncDb;
class SyncOutbox;

// A call the store refuses before anything is written: "Invalid argument(s): " and the message.
class SaleArgumentError : public std::invalid_argument {
public:
    explicit SaleArgumentError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A sale that cannot be made as things stand (too little stock, an incomplete recipe, an order that is
// no longer open): "Bad state: " and the message, which the checkout shows.
class SaleStateError : public std::logic_error {
public:
    explicit SaleStateError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// What the checkout passes to post a sale.
struct NewSale {
    std::optional<QString> clientId;
    std::optional<QString> clientName;
    QString companyId;
    std::optional<QString> employeeId;  // the seller; an owner's "owner-…" id is stored as none
    QList<SaleItemData> items;
    double discount = 0.0;     // line discounts plus the receipt's discount
    double totalAmount = 0.0;  // amount due after all discounts
    std::optional<QString> notes;
    QString paymentMethod;
    std::optional<double> receivedAmount;  // none: the amount due was paid in full
    QString warehouseId;
};

// A table order as the waiter terminal sends it to the kitchen.
struct NewPendingSale {
    QString companyId;
    std::optional<QString> employeeId;
    QList<SaleItemData> items;
    std::optional<QString> comment;
    QString tableName;
    double total = 0.0;
    QString warehouseId;
    // The order this one replaces (a re-send from the waiter terminal): deleted in the same write while
    // it is still open; an order closed meanwhile is left alone and this one is a new order beside it.
    std::optional<QString> replacesId;
};

class SalesRepository {
public:
    SalesRepository(PowerSyncDb* db, SyncOutbox* outbox);

    // Posts a completed sale and returns its id. Throws SaleArgumentError for no lines, no company or
    // no warehouse; SaleStateError when a product's stock or a dish's ingredient is short, or a
    // dish's recipe lacks a quantity; the database's error when a write fails. Nothing is kept then.
    QCoro::Task<QString> createSale(NewSale sale);

    // Stores a table order with status "pending" and returns its id; no stock is taken. With
    // `replacesId`, that order and its lines go in the same transaction, here and (queued) on the
    // backend, but only while it is "pending" or "ready": a failure keeps the old order.
    QCoro::Task<QString> createPendingSale(NewPendingSale order);

    // Completes an open order ("pending" or "ready") with the stock and ingredient effects of a sale;
    // the client's counters are not touched. Throws SaleArgumentError for an unknown id,
    // SaleStateError for an order in any other status or with too little stock (it stays as it was).
    QCoro::Task<> completePendingSale(QString paymentMethod, QString saleId, double receivedAmount);

    // Cancels an open order ("pending" or "ready"); stock is not touched. Errors as for completion.
    QCoro::Task<> cancelPendingSale(QString saleId);

    // The kitchen's "ready": a "pending" order becomes "ready". Returns false and queues nothing when
    // the order is no longer pending (paid, cancelled, re-sent or already ready meanwhile).
    QCoro::Task<bool> markReady(QString saleId);

    // The clock for posting times; tests fix it.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

private:
    QString nowText() const;

    PowerSyncDb* m_db;
    SyncOutbox* m_outbox;
    std::function<QDateTime()> m_now;
};

}  // namespace velkaro
