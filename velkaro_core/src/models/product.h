#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QJsonObject>
#include <QObject>
#include <QVariant>

#include <memory>
#include <optional>

#include "record_json.h"

namespace velkaro {

// The fields a product is read from, under both the local row's and the backend's names.
enum class ProductField {
    id, company_id, name, sku, barcode, description, category_id, selling_price, price, cost_price,
    b2c_price, quantity, min_stock, min_quantity, unit, warehouse_id, image_url, is_public,
    b2c_description, product_type, created_at, updated_at, critical_min, max_stock, max_quantity,
    last_sold_at, sold_last_30_days
};
inline constexpr int kProductFieldCount = int(ProductField::sold_last_30_days) + 1;
const QString& productFieldName(ProductField field);
// The fields whose few distinct texts repeat down a list (a company, a warehouse, a category, a unit,
// a kind): a reader of many products keeps one copy of each.
bool isRepeatedProductText(ProductField field);

// Where a product's values come from: a row map, a JSON object or a statement's current row. A
// missing field reads as an invalid QVariant.
class ProductFields {
public:
    virtual ~ProductFields() = default;
    virtual QVariant value(ProductField field) const = 0;

    // Typed readings, by default of value() through the json:: readings. A source that holds typed
    // values reads them directly, with the same results and the same RecordTypeError.
    virtual bool isNone(ProductField field) const;
    virtual std::optional<QString> text(ProductField field) const;
    virtual std::optional<double> real(ProductField field) const;
    virtual std::optional<int> integer(ProductField field) const;
    virtual std::optional<json::LazyDateTime> dateTime(ProductField field) const;
};

// A product's name, SKU and barcode lowered as QString::toLower lowers them and joined by line feeds,
// with where the SKU and the barcode start: what a search of a list compares a query with.
struct ProductSearchKey {
    QString text;
    qsizetype skuAt = 0;
    qsizetype barcodeAt = 0;
};

// Where a product's stock stands, from worst to most.
enum class StockZone { critical, low, normal, excess };
QString stockZoneName(StockZone zone);

// One product as held by one warehouse. Reads the local row's names (selling_price, min_stock,
// max_stock) and the backend's (price, min_quantity, max_quantity); writes the backend's.
class Product {
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString companyId READ companyId CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QVariant sku READ skuValue CONSTANT)
    Q_PROPERTY(QVariant barcode READ barcodeValue CONSTANT)
    Q_PROPERTY(QVariant description READ descriptionValue CONSTANT)
    Q_PROPERTY(QString categoryId READ categoryId CONSTANT)
    Q_PROPERTY(double sellingPrice READ sellingPrice CONSTANT)
    Q_PROPERTY(QVariant costPrice READ costPriceValue CONSTANT)
    Q_PROPERTY(QVariant b2cPrice READ b2cPriceValue CONSTANT)
    Q_PROPERTY(double quantity READ quantity CONSTANT)
    Q_PROPERTY(int minStock READ minStock CONSTANT)
    Q_PROPERTY(QString unit READ unit CONSTANT)
    Q_PROPERTY(QString warehouseId READ warehouseId CONSTANT)
    Q_PROPERTY(QVariant imageUrl READ imageUrlValue CONSTANT)
    Q_PROPERTY(bool isPublic READ isPublic CONSTANT)
    Q_PROPERTY(QVariant b2cDescription READ b2cDescriptionValue CONSTANT)
    Q_PROPERTY(QString productType READ productType CONSTANT)
    Q_PROPERTY(QDateTime createdAt READ createdAt CONSTANT)
    Q_PROPERTY(QDateTime updatedAt READ updatedAt CONSTANT)
    Q_PROPERTY(QVariant criticalMin READ criticalMinValue CONSTANT)
    Q_PROPERTY(QVariant maxStock READ maxStockValue CONSTANT)
    Q_PROPERTY(QVariant lastSoldAt READ lastSoldAtValue CONSTANT)
    Q_PROPERTY(int soldLast30Days READ soldLast30Days CONSTANT)
    Q_PROPERTY(int effectiveCriticalMin READ effectiveCriticalMin CONSTANT)
    Q_PROPERTY(QString stockZone READ stockZoneText CONSTANT)
    Q_PROPERTY(QVariant margin READ marginValue CONSTANT)
public:
    struct Data {
        QString id;
        QString companyId = QStringLiteral("default_company");
        QString name;
        std::optional<QString> sku;
        std::optional<QString> barcode;
        std::optional<QString> description;
        QString categoryId = QStringLiteral("uncategorized");
        double sellingPrice = 0.0;
        std::optional<double> costPrice;
        std::optional<double> b2cPrice;
        // Goods and portions are counted whole; an ingredient's stock may hold a fraction (0.45 кг).
        double quantity = 0.0;
        int minStock = 0;
        QString unit = QStringLiteral("шт");
        QString warehouseId;
        std::optional<QString> imageUrl;
        bool isPublic = false;
        std::optional<QString> b2cDescription;
        QString productType = QStringLiteral("retail");
        json::LazyDateTime createdAt;  // now
        json::LazyDateTime updatedAt;
        std::optional<int> criticalMin;
        std::optional<int> maxStock;
        std::optional<json::LazyDateTime> lastSoldAt;
        int soldLast30Days = 0;
    };

    // The data is shared between copies: a list of many products copies, moves and compares cheaply.
    Product() : d(std::make_shared<const Record>()) {}
    explicit Product(Data data) : d(std::make_shared<const Record>(Record{std::move(data), {}})) {}
    Product(const Product&) = default;
    Product& operator=(const Product&) = default;
    // A moved-from product keeps its data, so it stays readable.
    Product(Product&& other) noexcept : d(other.d) {}
    Product& operator=(Product&& other) noexcept {
        d = other.d;
        return *this;
    }

    // A local row map keeps a whole real (3.0) apart from an integer; a JSON object cannot.
    static Product fromJson(const QVariantMap& row);
    static Product fromJson(const QJsonObject& json);
    // `searchKey`: the record carries its search key, made now (on the thread that reads the list)
    // instead of by each search of it.
    static Product fromFields(const ProductFields& fields, bool searchKey = false);
    // All 24 keys under the backend names ("price", "min_quantity", "max_quantity").
    QJsonObject toJson() const;

    // Each given value replaces its field; an omitted one keeps it (so lastSoldAt cannot be cleared).
    struct Changes {
        std::optional<QString> id = std::nullopt;
        std::optional<double> quantity = std::nullopt;
        std::optional<QString> warehouseId = std::nullopt;
        std::optional<bool> isPublic = std::nullopt;
        std::optional<QDateTime> lastSoldAt = std::nullopt;
        std::optional<int> soldLast30Days = std::nullopt;
    };
    Product copyWith(Changes changes) const;

    // The stock at or below which the product is critical.
    int effectiveCriticalMin() const;
    StockZone stockZone() const;
    // Percentage of the selling price left after the cost; none without a cost or a price.
    std::optional<double> margin() const;

    const QString& id() const { return d->id; }
    const QString& companyId() const { return d->companyId; }
    const QString& name() const { return d->name; }
    const std::optional<QString>& sku() const { return d->sku; }
    const std::optional<QString>& barcode() const { return d->barcode; }
    const std::optional<QString>& description() const { return d->description; }
    const QString& categoryId() const { return d->categoryId; }
    double sellingPrice() const { return d->sellingPrice; }
    const std::optional<double>& costPrice() const { return d->costPrice; }
    const std::optional<double>& b2cPrice() const { return d->b2cPrice; }
    double quantity() const { return d->quantity; }
    int minStock() const { return d->minStock; }
    const QString& unit() const { return d->unit; }
    const QString& warehouseId() const { return d->warehouseId; }
    const std::optional<QString>& imageUrl() const { return d->imageUrl; }
    bool isPublic() const { return d->isPublic; }
    const std::optional<QString>& b2cDescription() const { return d->b2cDescription; }
    const QString& productType() const { return d->productType; }
    QDateTime createdAt() const { return d->createdAt.toDateTime(); }
    QDateTime updatedAt() const { return d->updatedAt.toDateTime(); }
    const std::optional<int>& criticalMin() const { return d->criticalMin; }
    const std::optional<int>& maxStock() const { return d->maxStock; }
    std::optional<QDateTime> lastSoldAt() const {
        return d->lastSoldAt ? std::optional<QDateTime>(d->lastSoldAt->toDateTime()) : std::nullopt;
    }
    int soldLast30Days() const { return d->soldLast30Days; }
    const Data& data() const { return *d; }
    // The search key made with the record, if it was; a copy of data() made into a record has none.
    const ProductSearchKey* searchKey() const {
        return d->searchKey.text.isEmpty() ? nullptr : &d->searchKey;
    }
    static ProductSearchKey makeSearchKey(const Data& data);

    // Partial equality (id, company, sku, barcode): never use it to tell whether a shown list changed.
    friend bool operator==(const Product& a, const Product& b) {
        return a.d->id == b.d->id && a.d->companyId == b.d->companyId && a.d->sku == b.d->sku &&
               a.d->barcode == b.d->barcode;
    }
    friend size_t qHash(const Product& p, size_t seed = 0) {
        return qHashOptional(p.d->barcode, qHashOptional(p.d->sku, qHashMulti(seed, p.d->id, p.d->companyId)));
    }

private:
    QVariant skuValue() const { return json::variant(d->sku); }
    QVariant barcodeValue() const { return json::variant(d->barcode); }
    QVariant descriptionValue() const { return json::variant(d->description); }
    QVariant costPriceValue() const { return json::variant(d->costPrice); }
    QVariant b2cPriceValue() const { return json::variant(d->b2cPrice); }
    QVariant imageUrlValue() const { return json::variant(d->imageUrl); }
    QVariant b2cDescriptionValue() const { return json::variant(d->b2cDescription); }
    QVariant criticalMinValue() const { return json::variant(d->criticalMin); }
    QVariant maxStockValue() const { return json::variant(d->maxStock); }
    QVariant lastSoldAtValue() const { return json::variant(lastSoldAt()); }
    QVariant marginValue() const { return json::variant(margin()); }
    QString stockZoneText() const { return stockZoneName(stockZone()); }

    // The key travels with the record, not in Data: a Data copied and edited cannot keep a stale one.
    struct Record : Data {
        ProductSearchKey searchKey;  // empty text when not made (a made one holds two line feeds)
    };
    Product(Data data, ProductSearchKey key)
        : d(std::make_shared<const Record>(Record{std::move(data), std::move(key)})) {}
    std::shared_ptr<const Record> d;
};

}  // namespace velkaro

Q_DECLARE_TYPEINFO(velkaro::Product, Q_RELOCATABLE_TYPE);
