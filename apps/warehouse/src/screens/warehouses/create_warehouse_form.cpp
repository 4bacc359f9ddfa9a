/*
 * Holds the create-warehouse fields and derives the drop-down rows, labels and GPS line from them.
 * Changes are announced through the single signal changed, so the view reads every derived value
 * again after each one. The group list arrives through setGroups, separately from the chosen id,
 * and the two may disagree for a while.
 */
#include "screens/warehouses/create_warehouse_form.h"

#include "models/record_json.h"

#include <QVariantMap>

namespace velkaro::warehouses {

namespace {

// Sets a text field; tells the view only when it changed.
bool assign(QString& member, const QString& value) {
    if (member == value) return false;
    member = value;
    return true;
}

}  // namespace

void CreateWarehouseForm::setName(const QString& v) {
    if (assign(m_name, v)) emit changed();
}
void CreateWarehouseForm::setAddress(const QString& v) {
    if (assign(m_address, v)) emit changed();
}
void CreateWarehouseForm::setFloor(const QString& v) {
    if (assign(m_floor, v)) emit changed();
}

void CreateWarehouseForm::setBusy(bool busy) {
    if (m_busy == busy) return;
    m_busy = busy;
    emit changed();
}

// Row 0 is "Без группы", so a group at position 2 of m_groups is row 3. An id that is not in the
// list also gives 0, while m_groupId itself is kept.
int CreateWarehouseForm::groupIndex() const {
    if (!m_groupId) return 0;
    for (qsizetype i = 0; i < m_groups.size(); ++i)
        if (m_groups[i].id() == *m_groupId) return int(i) + 1;
    return 0;
}

// The order is tied to groupIndex: one fixed row, then the groups in list order. A second row
// before the groups would shift every index.
QVariantList CreateWarehouseForm::groupItems() const {
    QVariantList items;
    items << QVariantMap{{QStringLiteral("value"), QString()},
                         {QStringLiteral("label"), QStringLiteral("Без группы")},
                         {QStringLiteral("create"), false}};
    for (const WarehouseGroup& g : m_groups)
        items << QVariantMap{{QStringLiteral("value"), g.id()},
                             {QStringLiteral("label"), g.name()},
                             {QStringLiteral("create"), false}};
    items << QVariantMap{{QStringLiteral("value"), kCreateGroupValue},
                         {QStringLiteral("label"), QStringLiteral("Создать группу")},
                         {QStringLiteral("create"), true}};
    return items;
}

QString CreateWarehouseForm::addressLabel() const {
    return locationPicked() ? QStringLiteral("Адрес *") : QStringLiteral("Адрес (укажите на карте)");
}

QString CreateWarehouseForm::gpsText() const {
    if (!locationPicked()) return {};
    // Five decimals: 55.7512345 is shown as 55.75123. Testing the latitude alone is enough, since
    // both coordinates are set together and reset together.
    return QStringLiteral("GPS: ") + QString::number(*m_latitude, 'f', 5) + QStringLiteral(", ") +
           QString::number(*m_longitude, 'f', 5);
}

void CreateWarehouseForm::setGroups(const QList<WarehouseGroup>& groups, bool loading, bool failed) {
    m_groups = groups;
    m_groupsLoading = loading;
    m_groupsFailed = failed;
    emit changed();
}

// The group list and its two flags stay, since they follow the screen's data and not one opening
// of the dialog.
void CreateWarehouseForm::reset() {
    m_name.clear();
    m_address.clear();
    m_floor.clear();
    m_groupId.reset();
    m_latitude.reset();
    m_longitude.reset();
    m_busy = false;
    emit changed();
}

void CreateWarehouseForm::chooseGroup(const QString& value) {
    // Returns before m_groupId is touched, so the earlier choice still stands if no group gets
    // created.
    if (value == kCreateGroupValue) {
        // Keep what was typed, trimmed as it stands now, for the reopening.
        m_name = m_name.trimmed();
        m_address = m_address.trimmed();
        emit changed();
        emit createGroupRequested();
        return;
    }
    const std::optional<QString> next = json::nonEmpty(value);
    if (next == m_groupId) return;
    m_groupId = next;
    emit changed();
}

// The id may arrive before the list that contains it. groupIndex then gives 0 until setGroups
// brings the new group.
void CreateWarehouseForm::selectGroup(const std::optional<QString>& groupId) {
    m_groupId = groupId;
    emit changed();
}

void CreateWarehouseForm::locationSelected(double latitude, double longitude, const QString& address) {
    m_latitude = latitude;
    m_longitude = longitude;
    if (!address.isEmpty()) m_address = address;
    emit changed();
}

}  // namespace velkaro::warehouses
