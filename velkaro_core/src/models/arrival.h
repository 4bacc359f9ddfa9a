/*
 * Holds a goods receipt and its lines as value types that C++ code reads through typed getters and
 * the Qt meta-object system reads through properties. Each class wraps a plain Data struct: a
 * caller fills it, hands it to the constructor, and from then on derives altered objects with
 * copyWith. A receipt owns its lines by value, so copies are independent of each other. Equality
 * and hashing cover a chosen part of the fields and must change together.
 */
#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QVariant>

#include <optional>

#include "record_json.h"

namespace velkaro {

// These values reach JSON and the status property as text, through arrivalStatusName, not as
// numbers.
enum class ArrivalStatus { draft, completed };
QString arrivalStatusName(ArrivalStatus status);

// One line of a goods receipt; built in memory, never read back.
class ArrivalItem {
    // A gadget exposes properties without being a QObject, so the class stays copyable and can
    // live in a QList. There are no change signals: an altered line is a new object, and whoever
    // displays it has to be handed that one.
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString arrivalId READ arrivalId CONSTANT)
    Q_PROPERTY(QString productId READ productId CONSTANT)
    Q_PROPERTY(QString productName READ productName CONSTANT)
    Q_PROPERTY(QVariant productSku READ productSkuValue CONSTANT)
    Q_PROPERTY(QVariant productBarcode READ productBarcodeValue CONSTANT)
    Q_PROPERTY(int quantity READ quantity CONSTANT)
    Q_PROPERTY(double costPrice READ costPrice CONSTANT)
    Q_PROPERTY(double sellingPrice READ sellingPrice CONSTANT)
public:
    // Open for filling in field by field; once wrapped in an ArrivalItem it can be reached only as
    // const.
    struct Data {
        QString id;
        QString arrivalId;
        QString productId;
        QString productName;
        // None means the product has no such code on record here, which is distinct from an empty
        // string.
        std::optional<QString> productSku;
        std::optional<QString> productBarcode;
        int quantity = 0;
        double costPrice = 0.0;
        double sellingPrice = 0.0;
    };

    ArrivalItem() = default;
    // Takes the data by value and moves it in, so a caller done with its Data can pass it with
    // std::move and avoid copying the strings.
    explicit ArrivalItem(Data data) : d(std::move(data)) {}

    QJsonObject toJson() const;
    // Each given value replaces its field; an omitted one keeps it.
    struct Changes {
        // Zero is a given value, not an omitted one: passing 0 sets the quantity to 0. The
        // defaults let a caller name only the fields it changes.
        std::optional<int> quantity = std::nullopt;
        std::optional<double> costPrice = std::nullopt;
        std::optional<double> sellingPrice = std::nullopt;
    };
    ArrivalItem copyWith(Changes changes) const;

    const QString& id() const { return d.id; }
    const QString& arrivalId() const { return d.arrivalId; }
    const QString& productId() const { return d.productId; }
    const QString& productName() const { return d.productName; }
    const std::optional<QString>& productSku() const { return d.productSku; }
    const std::optional<QString>& productBarcode() const { return d.productBarcode; }
    int quantity() const { return d.quantity; }
    double costPrice() const { return d.costPrice; }
    double sellingPrice() const { return d.sellingPrice; }
    const Data& data() const { return d; }

    // Product name, SKU and barcode are left out, so two lines that differ only in these are
    // equal. Prices are compared exactly, with no tolerance.
    friend bool operator==(const ArrivalItem& a, const ArrivalItem& b) {
        return a.d.id == b.d.id && a.d.arrivalId == b.d.arrivalId && a.d.productId == b.d.productId &&
               a.d.quantity == b.d.quantity && a.d.costPrice == b.d.costPrice &&
               a.d.sellingPrice == b.d.sellingPrice;
    }
    // Hashes exactly the fields operator== compares. A field added here but not there could give
    // equal lines different hashes and break lookups in QHash and QSet.
    friend size_t qHash(const ArrivalItem& i, size_t seed = 0) {
        return qHashMulti(seed, i.d.id, i.d.arrivalId, i.d.productId, i.d.quantity, i.d.costPrice,
                          i.d.sellingPrice);
    }

private:
    // The property system has no direct reading of std::optional, so these private getters pass
    // the optional fields on as QVariant, while C++ callers keep the typed ones.
    QVariant productSkuValue() const { return json::variant(d.productSku); }
    QVariant productBarcodeValue() const { return json::variant(d.productBarcode); }

    Data d;
};

// A goods receipt, built in memory by the receipt draft.
class Arrival {
    // The invoice number and the supplier fields have no property, so they are reachable from C++
    // and in the JSON but not through the meta-object.
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString companyId READ companyId CONSTANT)
    Q_PROPERTY(QVariant employeeId READ employeeIdValue CONSTANT)
    Q_PROPERTY(QDateTime date READ date CONSTANT)
    Q_PROPERTY(QString warehouseId READ warehouseId CONSTANT)
    Q_PROPERTY(double totalAmount READ totalAmount CONSTANT)
    Q_PROPERTY(QString status READ statusText CONSTANT)
    Q_PROPERTY(QVariant notes READ notesValue CONSTANT)
    Q_PROPERTY(QList<velkaro::ArrivalItem> items READ items CONSTANT)
    Q_PROPERTY(QDateTime createdAt READ createdAt CONSTANT)
    Q_PROPERTY(QDateTime updatedAt READ updatedAt CONSTANT)
public:
    struct Data {
        QString id;
        QString companyId;
        std::optional<QString> employeeId;
        std::optional<QString> invoiceNumber;  // never set by this system
        // Evaluated anew for each Data built, as are createdAt and updatedAt below. The three
        // clock readings are separate and may differ slightly, so code that needs them identical
        // must set them from one value.
        QDateTime date = QDateTime::currentDateTime();
        std::optional<QString> supplierId;    // never set by this system
        std::optional<QString> supplierName;  // never set by this system
        QString warehouseId;
        // Stored as given and not tied to items; calculatedTotalAmount gives the sum to put here.
        double totalAmount = 0.0;
        ArrivalStatus status = ArrivalStatus::draft;
        std::optional<QString> notes;
        QList<ArrivalItem> items;
        QDateTime createdAt = QDateTime::currentDateTime();
        QDateTime updatedAt = QDateTime::currentDateTime();
    };

    // Even a default receipt carries the current time as its date, so two of them made at
    // different moments compare unequal.
    Arrival() = default;
    explicit Arrival(Data data) : d(std::move(data)) {}

    // "employee_id" only when there is one; the supplier and invoice keys always, as none.
    QJsonObject toJson() const;
    // Each given value replaces its field; an omitted one keeps it (so notes cannot be cleared).
    struct Changes {
        std::optional<QString> id = std::nullopt;
        // Replaces the entire list; to alter one line, copy the list, swap in the changed line and
        // pass the result.
        std::optional<QList<ArrivalItem>> items = std::nullopt;
        std::optional<ArrivalStatus> status = std::nullopt;
        std::optional<double> totalAmount = std::nullopt;
        // Left out, the old time stays, even when other fields change.
        std::optional<QDateTime> updatedAt = std::nullopt;
        std::optional<QString> notes = std::nullopt;
    };
    Arrival copyWith(Changes changes) const;
    // Sum over the lines of quantity × cost price.
    double calculatedTotalAmount() const;

    const QString& id() const { return d.id; }
    const QString& companyId() const { return d.companyId; }
    const std::optional<QString>& employeeId() const { return d.employeeId; }
    const std::optional<QString>& invoiceNumber() const { return d.invoiceNumber; }
    const QDateTime& date() const { return d.date; }
    const std::optional<QString>& supplierId() const { return d.supplierId; }
    const std::optional<QString>& supplierName() const { return d.supplierName; }
    const QString& warehouseId() const { return d.warehouseId; }
    double totalAmount() const { return d.totalAmount; }
    ArrivalStatus status() const { return d.status; }
    const std::optional<QString>& notes() const { return d.notes; }
    const QList<ArrivalItem>& items() const { return d.items; }
    const QDateTime& createdAt() const { return d.createdAt; }
    const QDateTime& updatedAt() const { return d.updatedAt; }
    const Data& data() const { return d; }

    // Supplier name, notes, createdAt and updatedAt are not compared, so a copy with only new
    // notes equals its source. The lines are compared in order by their own operator==, which
    // means a changed product name inside a line goes unnoticed too.
    friend bool operator==(const Arrival& a, const Arrival& b) {
        return a.d.id == b.d.id && a.d.companyId == b.d.companyId && a.d.employeeId == b.d.employeeId &&
               a.d.invoiceNumber == b.d.invoiceNumber && a.d.date == b.d.date &&
               a.d.supplierId == b.d.supplierId && a.d.warehouseId == b.d.warehouseId &&
               a.d.totalAmount == b.d.totalAmount && a.d.status == b.d.status && a.d.items == b.d.items;
    }
    // Covers the same fields as operator==, the lines through their own qHash, so equal receipts
    // hash alike.
    friend size_t qHash(const Arrival& a, size_t seed = 0) {
        size_t h = qHashMulti(seed, a.d.id, a.d.companyId, a.d.date, a.d.warehouseId, a.d.totalAmount,
                              int(a.d.status), a.d.items);
        // Each optional field takes the hash so far as its seed, so the result builds on all the
        // fields before it.
        h = qHashOptional(a.d.employeeId, h);
        h = qHashOptional(a.d.invoiceNumber, h);
        return qHashOptional(a.d.supplierId, h);
    }

private:
    QVariant employeeIdValue() const { return json::variant(d.employeeId); }
    QVariant notesValue() const { return json::variant(d.notes); }
    // Gives property readers the same word that toJson writes, "draft" or "completed".
    QString statusText() const { return arrivalStatusName(d.status); }

    Data d;
};

}  // namespace velkaro
