/*
 * Turns services, cart lines and people into rows that a view reads by role name, and gives the
 * product tiles their price text. A setter stores a list, and data() builds each cell on demand
 * from the stored item, so a price follows the symbol handed over with that list. Services and
 * people are swapped whole inside a model reset, while cart lines go through replaceLines with a
 * rule for recognising the same line. Clients and employees are first reduced to PickerPerson, so
 * one model serves both kinds.
 */
#include "screens/sales/sales_models.h"

#include "common/money.h"
#include "screens/common/picked_photos.h"

#include <QTextBoundaryFinder>

namespace velkaro::sales {

// Cuts at the first grapheme boundary, so a letter with a combining accent stays whole: "анна"
// gives "А". The finder returns -1 when it has no boundary, and then one code unit is taken.
QString initialOf(const QString& name) {
    if (name.isEmpty()) return QStringLiteral("?");
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = finder.toNextBoundary();
    return name.left(end > 0 ? end : 1).toUpper();
}

// ---- products ----

SalesProductModel::SalesProductModel(QObject* parent)
    : ProductTiles("priceText",
                   [](const Product& p, const QString& symbol) { return formatMoney(p.sellingPrice(), MoneyFormat::symbolFirst(symbol)); }, parent) {}

// ---- services ----

void SalesServiceModel::setServices(QList<Service> services, QString symbol) {
    beginResetModel();
    m_services = std::move(services);
    m_symbol = std::move(symbol);
    endResetModel();
}

// The list is flat: a valid parent is itself a row, and rows have no children.
int SalesServiceModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_services.size());
}

QVariant SalesServiceModel::data(const QModelIndex& index, int role) const {
    // Rejects stale or foreign indexes before at(), which needs a row inside the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Service& s = m_services.at(index.row());
    switch (role) {
        case IdRole:
            return s.id();
        case Qt::DisplayRole:
        case NameRole:
            return s.name();
        case PriceTextRole:
            return formatMoney(s.price(), MoneyFormat::symbolFirst(m_symbol));
        case CategoryRole:
            return s.category().value_or(QString());
        case HasCategoryRole:
            // Separates a service without a category from one whose category is an empty text;
            // CategoryRole gives an empty string for both.
            return s.category().has_value();
        case PhotoSourceRole:
            return velkaro::photoSource(s.imageUrl().value_or(QString()));
        default:
            return {};
    }
}

QHash<int, QByteArray> SalesServiceModel::roleNames() const {
    return {{IdRole, "serviceId"},        {NameRole, "name"},
            {PriceTextRole, "priceText"}, {CategoryRole, "category"},
            {HasCategoryRole, "hasCategory"}, {PhotoSourceRole, "photoSource"}};
}

// ---- cart lines ----

void SalesCartLineModel::setLines(QList<CartItem> items, QString symbol) {
    // Key and service flag together identify a line. Quantity, price and executor stay out of the
    // test, so going from 2 to 3 pieces still counts as the same line.
    replaceLines(std::move(items), std::move(symbol), [](const CartItem& a, const CartItem& b) {
        return a.key() == b.key() && a.isService() == b.isService();
    });
}

QVariant SalesCartLineModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const CartItem& item = m_items.at(index.row());
    switch (role) {
        case KeyRole:
            return item.key();
        case Qt::DisplayRole:
        case NameRole:
            return item.name();
        case IsServiceRole:
            return item.isService();
        case HasExecutorRole:
            // Either half is enough: a line with an id but no name reports an executor while
            // ExecutorNameRole is empty.
            return item.executorId().has_value() || item.executorName().has_value();
        case ExecutorNameRole:
            return item.executorName().value_or(QString());
        case PriceTextRole:
            return formatMoney(item.unitPrice(), MoneyFormat::symbolFirst(m_symbol));
        case QuantityRole:
            return item.quantity();
        case TotalTextRole:
            // Unit price times quantity, so 3 pieces at 150 make 450; the whole-receipt discount
            // has no part in it.
            return formatMoney(item.unitPrice() * item.quantity(), MoneyFormat::symbolFirst(m_symbol));
        default:
            return {};
    }
}

QHash<int, QByteArray> SalesCartLineModel::roleNames() const {
    return {{KeyRole, "lineKey"},
            {NameRole, "name"},
            {IsServiceRole, "isService"},
            {HasExecutorRole, "hasExecutor"},
            {ExecutorNameRole, "executorName"},
            {PriceTextRole, "priceText"},
            {QuantityRole, "quantity"},
            {TotalTextRole, "totalText"}};
}

// ---- people ----

PickerPerson pickerPerson(const Client& client) {
    PickerPerson person{client.id(), client.name(), client.phone().value_or(QString()), {}};
    // Only a debt above zero gets a text; at zero or below the field stays empty.
    if (client.debt() > 0) person.debt = QStringLiteral("Долг: ") + formatMoney(client.debt(), MoneyFormat::plainDecimal());
    return person;
}

PickerPerson pickerPerson(const Employee& employee) {
    return PickerPerson{employee.id(), employee.name(), {}, {}};
}

// The list may only change between the begin and end calls, because attached views drop their
// indexes on the reset.
void PickerPersonModel::setPeople(QList<PickerPerson> people) {
    beginResetModel();
    m_people = std::move(people);
    endResetModel();
}

int PickerPersonModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_people.size());
}

QVariant PickerPersonModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const PickerPerson& p = m_people.at(index.row());
    switch (role) {
        case IdRole:
            return p.id;
        case Qt::DisplayRole:
        case NameRole:
            return p.name;
        case InitialRole:
            return initialOf(p.name);
        case DetailRole:
            return p.detail;
        case DebtRole:
            return p.debt;
        default:
            return {};
    }
}

QHash<int, QByteArray> PickerPersonModel::roleNames() const {
    return {{IdRole, "personId"}, {NameRole, "name"}, {InitialRole, "initial"}, {DetailRole, "detail"}, {DebtRole, "debt"}};
}

}  // namespace velkaro::sales
