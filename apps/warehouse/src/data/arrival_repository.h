#pragma once

// The store behind goods receipts: the receipt catalogue, posting a receipt, barcode checks and
// quick product creation, all on the local database.
//
// A posting is one write transaction: the receipt, its lines, the raised stock and the write-queue
// rows that carry them to the backend commit together or not at all, and any failure reaches the
// caller. A receipt id that is already stored is refused, so one draft cannot be posted twice.

#include "models/arrival.h"
#include "models/product.h"
#include "state/provider.h"

#include <qcorotask.h>
#include <QDateTime>
#include <QList>
#include <QLoggingCategory>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

namespace velkaro {

Q_DECLARE_LOGGING_CATEGORY(lcArrivals)

class PowerSyncDb;
class SyncOutbox;

// A posting that cannot be made; the message is for the user's error line.
class ArrivalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ArrivalRepository {
public:
    ArrivalRepository(PowerSyncDb* db, SyncOutbox* outbox);

    // Every product of the company (of that warehouse, when given), ordered by name; an empty list on
    // any error.
    QCoro::Task<QList<Product>> searchProducts(QString companyId, std::optional<QString> warehouseId);

    // Posts the receipt: status completed, updated at now. Throws ArrivalError for a receipt without
    // lines, a line below quantity 1 or a receipt already posted, and the database's error when a
    // write fails; nothing is kept then.
    QCoro::Task<Arrival> createArrival(Arrival arrival);

    // The products of the company (of that warehouse, when given) among these ids, in no set order.
    // Throws the database's error.
    QCoro::Task<QList<Product>> productsById(QString companyId, std::optional<QString> warehouseId,
                                             QStringList ids);

    // The first product of the catalogue (by name) whose barcode is exactly the code; none when there
    // is none or the lookup fails.
    QCoro::Task<std::optional<Product>> findByBarcode(QString code, QString companyId,
                                                      std::optional<QString> warehouseId);

    // true: no product of the company (of that warehouse, when given) has this exact barcode;
    // false: one has; none: the lookup failed, so nothing is known.
    QCoro::Task<std::optional<bool>> isBarcodeUnique(QString barcode, QString companyId,
                                                     std::optional<QString> warehouseId);

    // Stores a new product and a zero-stock copy in every other active warehouse of its warehouse's
    // group, each with its backend upsert queued in the same transaction (so it is queued ahead of any
    // receipt that uses it). A failure of the product's own row is raised; copies are best-effort.
    QCoro::Task<bool> createProduct(Product product);

    // The clock for "now"; tests fix it.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

private:
    QCoro::Task<> _insertProduct(Product product, QString now);
    QCoro::Task<> _autoCreateInSiblingWarehouses(Product product, QString now);
    QString nowText() const;

    PowerSyncDb* m_db;
    SyncOutbox* m_outbox;
    std::function<QDateTime()> m_now;
};

}  // namespace velkaro
