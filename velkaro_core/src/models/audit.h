/*
 * Holds a stock count and its lines as plain values that C++ and QML can both read. Each class
 * keeps its whole state in one Data struct and has no setters, so a change means building a new
 * object. The usual path is to read the audit and its lines with their own fromJson, join them
 * with copyWith, and then ask the audit for its figures. Optional fields have two readers: a typed
 * one for C++ and a private QVariant one behind the property.
 */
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

// A new enumerator here or in AuditStatus also needs an entry in the name tables of audit.cpp, or
// it is written under the fallback name.
enum class AuditType { full, category, selective };
enum class AuditStatus { draft, inProgress, completed, cancelled };
// Gives the text used both in JSON and in the type property; auditStatusName does the same for
// status.
QString auditTypeName(AuditType type);
QString auditStatusName(AuditStatus status);
// By exact name; full and draft for anything else.
AuditType auditTypeFromName(const QString& name);
// The fallback is silent, so a caller that must reject unknown text has to check it beforehand.
AuditStatus auditStatusFromName(const QString& name);

// One counted product of a stock count.
class AuditItem {
    // A gadget is copied by value and has no signals. CONSTANT fits because no method changes d; a
    // view sees new data only when it is given a new object. Optional fields are declared as
    // QVariant because QML cannot use a std::optional as a plain value.
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString auditId READ auditId CONSTANT)
    Q_PROPERTY(QString productId READ productId CONSTANT)
    Q_PROPERTY(QString productName READ productName CONSTANT)
    Q_PROPERTY(QVariant productSku READ productSkuValue CONSTANT)
    Q_PROPERTY(QVariant productBarcode READ productBarcodeValue CONSTANT)
    Q_PROPERTY(QVariant productImageUrl READ productImageUrlValue CONSTANT)
    Q_PROPERTY(int snapshotQuantity READ snapshotQuantity CONSTANT)
    Q_PROPERTY(int movementsDuringAudit READ movementsDuringAudit CONSTANT)
    Q_PROPERTY(QVariant actualQuantity READ actualQuantityValue CONSTANT)
    Q_PROPERTY(double costPrice READ costPrice CONSTANT)
    Q_PROPERTY(bool isChecked READ isChecked CONSTANT)
    Q_PROPERTY(QVariant comment READ commentValue CONSTANT)
    Q_PROPERTY(QStringList photos READ photos CONSTANT)
    Q_PROPERTY(int difference READ difference CONSTANT)
    Q_PROPERTY(bool isShortage READ isShortage CONSTANT)
    Q_PROPERTY(bool isSurplus READ isSurplus CONSTANT)
    Q_PROPERTY(bool isMatch READ isMatch CONSTANT)
    Q_PROPERTY(double discrepancyValue READ discrepancyValue CONSTANT)
public:
    // An open struct, so a caller can fill fields by name and then hand it over. Nothing in it
    // checks that the fields agree with each other.
    struct Data {
        QString id;
        QString auditId;
        QString productId;
        QString productName;
        std::optional<QString> productSku;
        std::optional<QString> productBarcode;
        std::optional<QString> productImageUrl;
        // The expected stock that difference() measures against, before movements are taken into
        // account.
        int snapshotQuantity = 0;
        int movementsDuringAudit = 0;       // net stock change since the count started
        std::optional<int> actualQuantity;  // none: not counted yet
        // Price of one unit; discrepancyValue multiplies it by the number of units that differ.
        double costPrice = 0.0;
        // Independent of actualQuantity: a line checked without a quantity is treated as 0 found,
        // which makes it a shortage if stock was expected.
        bool isChecked = false;
        std::optional<QString> comment;
        QStringList photos;
    };

    // Gives a line with empty ids that is unchecked, so it counts as neither shortage, surplus nor
    // match.
    AuditItem() = default;
    // Takes the data as it is; required fields are dealt with only in fromJson.
    explicit AuditItem(Data data) : d(std::move(data)) {}

    // A local row map keeps a whole real (3.0) apart from an integer; a JSON object cannot.
    static AuditItem fromJson(const QVariantMap& row);
    // Converts to a map first so that both sources share one parser and its fallbacks.
    static AuditItem fromJson(const QJsonObject& json) { return fromJson(json.toVariantMap()); }
    // "is_checked" as the integer 1 or 0, photos joined by ",".
    QJsonObject toJson() const;

    // Counted (or 0) minus the snapshot minus what moved during the count, so a sale
    // during the count is not taken for a shortage.
    int difference() const {
        // Snapshot 10, two sold during the count (movements -2), 8 found: 8 - 10 + 2 = 0, a match.
        // Without the movements it would look like a shortage of 2. A line not counted yet gives 0
        // - 10 - 0 = -10.
        return d.actualQuantity.value_or(0) - d.snapshotQuantity - d.movementsDuringAudit;
    }
    // The isChecked test keeps lines nobody has counted yet out of the shortages, since their
    // difference is usually negative.
    bool isShortage() const { return d.isChecked && difference() < 0; }
    bool isSurplus() const { return d.isChecked && difference() > 0; }
    // For a checked line exactly one of isShortage, isSurplus and isMatch is true; for an
    // unchecked line none is.
    bool isMatch() const { return d.isChecked && difference() == 0; }
    // Units that differ times cost price, without a sign and whether or not the line is checked.
    double discrepancyValue() const;

    // The accessors that return references point into this object, so copy a value that must
    // outlive it, above all when the item is a temporary.
    const QString& id() const { return d.id; }
    const QString& auditId() const { return d.auditId; }
    const QString& productId() const { return d.productId; }
    const QString& productName() const { return d.productName; }
    const std::optional<QString>& productSku() const { return d.productSku; }
    const std::optional<QString>& productBarcode() const { return d.productBarcode; }
    const std::optional<QString>& productImageUrl() const { return d.productImageUrl; }
    int snapshotQuantity() const { return d.snapshotQuantity; }
    int movementsDuringAudit() const { return d.movementsDuringAudit; }
    const std::optional<int>& actualQuantity() const { return d.actualQuantity; }
    double costPrice() const { return d.costPrice; }
    bool isChecked() const { return d.isChecked; }
    const std::optional<QString>& comment() const { return d.comment; }
    const QStringList& photos() const { return d.photos; }
    const Data& data() const { return d; }

    // Compares the ids, the quantities and the checked flag. Product texts, cost price, comment
    // and photos are left out, so two lines that differ only in their comment are equal. Audit
    // equality inherits this through its list of items.
    friend bool operator==(const AuditItem& a, const AuditItem& b) {
        return a.d.id == b.d.id && a.d.auditId == b.d.auditId && a.d.productId == b.d.productId &&
               a.d.actualQuantity == b.d.actualQuantity && a.d.isChecked == b.d.isChecked &&
               a.d.snapshotQuantity == b.d.snapshotQuantity &&
               a.d.movementsDuringAudit == b.d.movementsDuringAudit;
    }
    // Hashes exactly the seven fields that operator== compares. Keep the two in step: a field
    // hashed but not compared would give equal items different hashes and break lookups in QHash
    // and QSet.
    friend size_t qHash(const AuditItem& i, size_t seed = 0) {
        // The hash of the plain fields is passed on as the seed for the optional quantity, so both
        // parts end up in the result.
        return qHashOptional(i.d.actualQuantity,
                             qHashMulti(seed, i.d.id, i.d.auditId, i.d.productId, i.d.isChecked,
                                        i.d.snapshotQuantity, i.d.movementsDuringAudit));
    }

private:
    // These readers serve the properties only; C++ code uses the typed optional accessors.
    QVariant productSkuValue() const { return json::variant(d.productSku); }
    QVariant productBarcodeValue() const { return json::variant(d.productBarcode); }
    QVariant productImageUrlValue() const { return json::variant(d.productImageUrl); }
    QVariant actualQuantityValue() const { return json::variant(d.actualQuantity); }
    QVariant commentValue() const { return json::variant(d.comment); }

    Data d;
};

// A stock count of one warehouse; its lines are read separately and attached with copyWith.
class Audit {
    // Type and status are exposed as their names, so QML compares them with text such as "draft".
    // The items property spells out velkaro::AuditItem because the meta-object system records the
    // type name as written.
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString companyId READ companyId CONSTANT)
    Q_PROPERTY(QString warehouseId READ warehouseId CONSTANT)
    Q_PROPERTY(QVariant warehouseName READ warehouseNameValue CONSTANT)
    Q_PROPERTY(QVariant employeeId READ employeeIdValue CONSTANT)
    Q_PROPERTY(QVariant employeeName READ employeeNameValue CONSTANT)
    Q_PROPERTY(QString type READ typeText CONSTANT)
    Q_PROPERTY(QString status READ statusText CONSTANT)
    Q_PROPERTY(QVariant categoryId READ categoryIdValue CONSTANT)
    Q_PROPERTY(QVariant categoryName READ categoryNameValue CONSTANT)
    Q_PROPERTY(QVariant notes READ notesValue CONSTANT)
    Q_PROPERTY(QList<velkaro::AuditItem> items READ items CONSTANT)
    Q_PROPERTY(QDateTime startedAt READ startedAt CONSTANT)
    Q_PROPERTY(QVariant completedAt READ completedAtValue CONSTANT)
    Q_PROPERTY(QDateTime createdAt READ createdAt CONSTANT)
    Q_PROPERTY(QDateTime updatedAt READ updatedAt CONSTANT)
    Q_PROPERTY(int totalItems READ totalItems CONSTANT)
    Q_PROPERTY(int checkedItems READ checkedItems CONSTANT)
    Q_PROPERTY(int shortageCount READ shortageCount CONSTANT)
    Q_PROPERTY(int surplusCount READ surplusCount CONSTANT)
    Q_PROPERTY(int matchCount READ matchCount CONSTANT)
    Q_PROPERTY(double totalShortageValue READ totalShortageValue CONSTANT)
    Q_PROPERTY(double progress READ progress CONSTANT)
public:
    // The defaults for type and status are the same values the name lookups fall back to.
    struct Data {
        QString id;
        QString companyId;
        QString warehouseId;
        std::optional<QString> warehouseName;
        std::optional<QString> employeeId;
        std::optional<QString> employeeName;
        AuditType type = AuditType::full;
        AuditStatus status = AuditStatus::draft;
        std::optional<QString> categoryId;
        std::optional<QString> categoryName;
        std::optional<QString> notes;
        // Stays empty after fromJson; every count, sum and progress is computed from this list.
        QList<AuditItem> items;
        // Evaluated anew for each Data that is created, so two default audits can carry different
        // times and then compare unequal by updatedAt.
        QDateTime startedAt = QDateTime::currentDateTime();
        std::optional<QDateTime> completedAt;
        QDateTime createdAt = QDateTime::currentDateTime();
        QDateTime updatedAt = QDateTime::currentDateTime();
    };

    Audit() = default;
    // Accepts data that already has lines, so copyWith is not the only way to attach them.
    explicit Audit(Data data) : d(std::move(data)) {}

    // Always without lines.
    // A local row map keeps a whole real (3.0) apart from an integer; a JSON object cannot.
    static Audit fromJson(const QVariantMap& row);
    static Audit fromJson(const QJsonObject& json) { return fromJson(json.toVariantMap()); }
    // The 15 stored keys; the lines are not part of it.
    QJsonObject toJson() const;
    Audit copyWith(QList<AuditItem> items) const;

    // Counts lines, not units of stock: one line with 50 pieces counts as 1.
    int totalItems() const { return int(d.items.size()); }
    int checkedItems() const;
    int shortageCount() const;
    int surplusCount() const;
    int matchCount() const;
    // Value of the shortages only; surpluses do not offset it.
    double totalShortageValue() const;
    // Checked lines ÷ all lines; 0 without lines.
    double progress() const;

    const QString& id() const { return d.id; }
    const QString& companyId() const { return d.companyId; }
    const QString& warehouseId() const { return d.warehouseId; }
    const std::optional<QString>& warehouseName() const { return d.warehouseName; }
    const std::optional<QString>& employeeId() const { return d.employeeId; }
    const std::optional<QString>& employeeName() const { return d.employeeName; }
    AuditType type() const { return d.type; }
    AuditStatus status() const { return d.status; }
    const std::optional<QString>& categoryId() const { return d.categoryId; }
    const std::optional<QString>& categoryName() const { return d.categoryName; }
    const std::optional<QString>& notes() const { return d.notes; }
    const QList<AuditItem>& items() const { return d.items; }
    const QDateTime& startedAt() const { return d.startedAt; }
    const std::optional<QDateTime>& completedAt() const { return d.completedAt; }
    const QDateTime& createdAt() const { return d.createdAt; }
    const QDateTime& updatedAt() const { return d.updatedAt; }
    const Data& data() const { return d; }

    // Type, notes, names, category and the other times are not compared. An edit to one of them
    // shows up only if updatedAt changes with it. The items must be equal in the same order.
    friend bool operator==(const Audit& a, const Audit& b) {
        return a.d.id == b.d.id && a.d.companyId == b.d.companyId && a.d.warehouseId == b.d.warehouseId &&
               a.d.status == b.d.status && a.d.items == b.d.items && a.d.updatedAt == b.d.updatedAt;
    }
    // Covers the same six fields as operator== and must change together with it. The items are
    // hashed through AuditItem's own qHash, so the cost grows with the number of lines.
    friend size_t qHash(const Audit& a, size_t seed = 0) {
        return qHashMulti(seed, a.d.id, a.d.companyId, a.d.warehouseId, int(a.d.status), a.d.items,
                          a.d.updatedAt);
    }

private:
    QVariant warehouseNameValue() const { return json::variant(d.warehouseName); }
    QVariant employeeIdValue() const { return json::variant(d.employeeId); }
    QVariant employeeNameValue() const { return json::variant(d.employeeName); }
    QVariant categoryIdValue() const { return json::variant(d.categoryId); }
    QVariant categoryNameValue() const { return json::variant(d.categoryName); }
    QVariant notesValue() const { return json::variant(d.notes); }
    QVariant completedAtValue() const { return json::variant(d.completedAt); }
    // Text forms for the properties; C++ code gets the enums from type() and status().
    QString typeText() const { return auditTypeName(d.type); }
    QString statusText() const { return auditStatusName(d.status); }

    Data d;
};

}  // namespace velkaro
