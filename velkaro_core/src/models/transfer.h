#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <optional>

#include "record_json.h"

namespace velkaro {

enum class TransferStatus { draft, pending, inTransit, accepted, partiallyAccepted, rejected, cancelled };
QString transferStatusName(TransferStatus status);
// The value whose name equals the text exactly (e.g. "inTransit"); draft for anything else.
TransferStatus transferStatusFromName(const QString& name);

// One line of a transfer.
class TransferItem {
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString transferId READ transferId CONSTANT)
    Q_PROPERTY(QString productId READ productId CONSTANT)
    Q_PROPERTY(QString productName READ productName CONSTANT)
    Q_PROPERTY(QVariant productSku READ productSkuValue CONSTANT)
    Q_PROPERTY(QVariant productBarcode READ productBarcodeValue CONSTANT)
    Q_PROPERTY(int quantitySent READ quantitySent CONSTANT)
    Q_PROPERTY(QVariant quantityReceived READ quantityReceivedValue CONSTANT)
    Q_PROPERTY(double costPrice READ costPrice CONSTANT)
public:
    struct Data {
        QString id;
        QString transferId;
        QString productId;
        QString productName = QStringLiteral("Unknown Product");
        std::optional<QString> productSku;
        std::optional<QString> productBarcode;
        int quantitySent = 0;
        std::optional<int> quantityReceived;  // none until received
        double costPrice = 0.0;
    };

    TransferItem() = default;
    explicit TransferItem(Data data) : d(std::move(data)) {}

    // A local row map keeps a whole real (3.0) apart from an integer; a JSON object cannot.
    static TransferItem fromJson(const QVariantMap& row);
    static TransferItem fromJson(const QJsonObject& json) { return fromJson(json.toVariantMap()); }
    QJsonObject toJson() const;

    const QString& id() const { return d.id; }
    const QString& transferId() const { return d.transferId; }
    const QString& productId() const { return d.productId; }
    const QString& productName() const { return d.productName; }
    const std::optional<QString>& productSku() const { return d.productSku; }
    const std::optional<QString>& productBarcode() const { return d.productBarcode; }
    int quantitySent() const { return d.quantitySent; }
    const std::optional<int>& quantityReceived() const { return d.quantityReceived; }
    double costPrice() const { return d.costPrice; }
    const Data& data() const { return d; }

    friend bool operator==(const TransferItem& a, const TransferItem& b) {
        return a.d.id == b.d.id && a.d.transferId == b.d.transferId && a.d.productId == b.d.productId &&
               a.d.quantitySent == b.d.quantitySent && a.d.quantityReceived == b.d.quantityReceived &&
               a.d.costPrice == b.d.costPrice;
    }
    friend size_t qHash(const TransferItem& i, size_t seed = 0) {
        return qHashOptional(i.d.quantityReceived, qHashMulti(seed, i.d.id, i.d.transferId, i.d.productId,
                                                              i.d.quantitySent, i.d.costPrice));
    }

private:
    QVariant productSkuValue() const { return json::variant(d.productSku); }
    QVariant productBarcodeValue() const { return json::variant(d.productBarcode); }
    QVariant quantityReceivedValue() const { return json::variant(d.quantityReceived); }

    Data d;
};

// Goods sent from one warehouse of a group to another.
class Transfer {
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString companyId READ companyId CONSTANT)
    Q_PROPERTY(QString fromWarehouseId READ fromWarehouseId CONSTANT)
    Q_PROPERTY(QString toWarehouseId READ toWarehouseId CONSTANT)
    Q_PROPERTY(QVariant fromWarehouseName READ fromWarehouseNameValue CONSTANT)
    Q_PROPERTY(QVariant toWarehouseName READ toWarehouseNameValue CONSTANT)
    Q_PROPERTY(QVariant senderEmployeeId READ senderEmployeeIdValue CONSTANT)
    Q_PROPERTY(QVariant senderEmployeeName READ senderEmployeeNameValue CONSTANT)
    Q_PROPERTY(QVariant receiverEmployeeId READ receiverEmployeeIdValue CONSTANT)
    Q_PROPERTY(QVariant receiverEmployeeName READ receiverEmployeeNameValue CONSTANT)
    Q_PROPERTY(QString status READ statusText CONSTANT)
    Q_PROPERTY(double totalAmount READ totalAmount CONSTANT)
    Q_PROPERTY(QVariant senderNotes READ senderNotesValue CONSTANT)
    Q_PROPERTY(QVariant receiverNotes READ receiverNotesValue CONSTANT)
    Q_PROPERTY(QStringList senderPhotos READ senderPhotos CONSTANT)
    Q_PROPERTY(QStringList receiverPhotos READ receiverPhotos CONSTANT)
    Q_PROPERTY(QList<velkaro::TransferItem> items READ items CONSTANT)
    Q_PROPERTY(QString pricingMode READ pricingMode CONSTANT)
    Q_PROPERTY(QDateTime createdAt READ createdAt CONSTANT)
    Q_PROPERTY(QDateTime updatedAt READ updatedAt CONSTANT)
public:
    struct Data {
        QString id;
        QString companyId;
        QString fromWarehouseId;
        QString toWarehouseId;
        std::optional<QString> fromWarehouseName;
        std::optional<QString> toWarehouseName;
        std::optional<QString> senderEmployeeId;
        std::optional<QString> senderEmployeeName;
        std::optional<QString> receiverEmployeeId;
        std::optional<QString> receiverEmployeeName;
        TransferStatus status = TransferStatus::draft;
        double totalAmount = 0.0;
        std::optional<QString> senderNotes;
        std::optional<QString> receiverNotes;
        QStringList senderPhotos;
        QStringList receiverPhotos;
        QList<TransferItem> items;
        QString pricingMode = QStringLiteral("cost");
        QDateTime createdAt;
        QDateTime updatedAt;
    };

    Transfer() = default;
    explicit Transfer(Data data) : d(std::move(data)) {}

    // A local row map keeps a whole real (3.0) apart from an integer; a JSON object cannot.
    static Transfer fromJson(const QVariantMap& row);
    static Transfer fromJson(const QJsonObject& json) { return fromJson(json.toVariantMap()); }
    // All 20 keys: status by name, photos joined by ",", items as a list of line maps.
    QJsonObject toJson() const;
    // A copy with a new id, status, total amount and update time; an omitted value is kept.
    // Each given value replaces its field; an omitted one keeps it.
    struct Changes {
        std::optional<QString> id = std::nullopt;
        std::optional<TransferStatus> status = std::nullopt;
        std::optional<double> totalAmount = std::nullopt;
        std::optional<QDateTime> updatedAt = std::nullopt;
    };
    Transfer copyWith(Changes changes) const;
    // Sum over the lines of quantity sent × cost price.
    double calculatedTotalAmount() const;

    const QString& id() const { return d.id; }
    const QString& companyId() const { return d.companyId; }
    const QString& fromWarehouseId() const { return d.fromWarehouseId; }
    const QString& toWarehouseId() const { return d.toWarehouseId; }
    const std::optional<QString>& fromWarehouseName() const { return d.fromWarehouseName; }
    const std::optional<QString>& toWarehouseName() const { return d.toWarehouseName; }
    const std::optional<QString>& senderEmployeeId() const { return d.senderEmployeeId; }
    const std::optional<QString>& senderEmployeeName() const { return d.senderEmployeeName; }
    const std::optional<QString>& receiverEmployeeId() const { return d.receiverEmployeeId; }
    const std::optional<QString>& receiverEmployeeName() const { return d.receiverEmployeeName; }
    TransferStatus status() const { return d.status; }
    double totalAmount() const { return d.totalAmount; }
    const std::optional<QString>& senderNotes() const { return d.senderNotes; }
    const std::optional<QString>& receiverNotes() const { return d.receiverNotes; }
    const QStringList& senderPhotos() const { return d.senderPhotos; }
    const QStringList& receiverPhotos() const { return d.receiverPhotos; }
    const QList<TransferItem>& items() const { return d.items; }
    const QString& pricingMode() const { return d.pricingMode; }
    const QDateTime& createdAt() const { return d.createdAt; }
    const QDateTime& updatedAt() const { return d.updatedAt; }
    const Data& data() const { return d; }

    friend bool operator==(const Transfer& a, const Transfer& b) {
        return a.d.id == b.d.id && a.d.companyId == b.d.companyId &&
               a.d.fromWarehouseId == b.d.fromWarehouseId && a.d.toWarehouseId == b.d.toWarehouseId &&
               a.d.status == b.d.status && a.d.totalAmount == b.d.totalAmount && a.d.items == b.d.items &&
               a.d.pricingMode == b.d.pricingMode;
    }
    friend size_t qHash(const Transfer& t, size_t seed = 0) {
        return qHashMulti(seed, t.d.id, t.d.companyId, t.d.fromWarehouseId, t.d.toWarehouseId,
                          int(t.d.status), t.d.totalAmount, t.d.items, t.d.pricingMode);
    }

private:
    QVariant fromWarehouseNameValue() const { return json::variant(d.fromWarehouseName); }
    QVariant toWarehouseNameValue() const { return json::variant(d.toWarehouseName); }
    QVariant senderEmployeeIdValue() const { return json::variant(d.senderEmployeeId); }
    QVariant senderEmployeeNameValue() const { return json::variant(d.senderEmployeeName); }
    QVariant receiverEmployeeIdValue() const { return json::variant(d.receiverEmployeeId); }
    QVariant receiverEmployeeNameValue() const { return json::variant(d.receiverEmployeeName); }
    QVariant senderNotesValue() const { return json::variant(d.senderNotes); }
    QVariant receiverNotesValue() const { return json::variant(d.receiverNotes); }
    QString statusText() const { return transferStatusName(d.status); }

    Data d;
};

}  // namespace velkaro
