#pragma once

// The create-warehouse dialog's fields and rules: the group choice (with "Создать группу" leading to
// the group dialog and back), the location reported by the map picker, the address label and GPS
// line, and when "Создать" may be pressed. The screen's controller owns one form for the screen's
// life, so the fields survive the detour through the group dialog.

#include "models/warehouse_group.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <optional>

namespace velkaro::warehouses {

class CreateWarehouseForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the selection screen's controller")
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY changed)
    Q_PROPERTY(QString floor READ floor WRITE setFloor NOTIFY changed)
    Q_PROPERTY(QString groupValue READ groupValue NOTIFY changed)
    Q_PROPERTY(int groupIndex READ groupIndex NOTIFY changed)
    Q_PROPERTY(QVariantList groupItems READ groupItems NOTIFY changed)
    Q_PROPERTY(bool groupsLoading READ groupsLoading NOTIFY changed)
    Q_PROPERTY(bool groupsFailed READ groupsFailed NOTIFY changed)
    Q_PROPERTY(bool locationPicked READ locationPicked NOTIFY changed)
    Q_PROPERTY(bool hasInitialPoint READ locationPicked NOTIFY changed)
    Q_PROPERTY(double latitude READ latitude NOTIFY changed)
    Q_PROPERTY(double longitude READ longitude NOTIFY changed)
    Q_PROPERTY(QString addressLabel READ addressLabel NOTIFY changed)
    Q_PROPERTY(bool showAddressHelp READ locationPicked NOTIFY changed)
    Q_PROPERTY(QString gpsText READ gpsText NOTIFY changed)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    static inline const QString kCreateGroupValue = QStringLiteral("__create_new__");

    explicit CreateWarehouseForm(QObject* parent = nullptr) : QObject(parent) {}

    QString name() const { return m_name; }
    QString address() const { return m_address; }
    QString floor() const { return m_floor; }
    void setName(const QString& v);
    void setAddress(const QString& v);
    void setFloor(const QString& v);

    // The chosen group's id; empty for "Без группы".
    QString groupValue() const { return m_groupId.value_or(QString()); }
    std::optional<QString> groupId() const { return m_groupId; }
    int groupIndex() const;
    // {value, label, create} rows: "Без группы", the groups by name, "Создать группу".
    QVariantList groupItems() const;
    bool groupsLoading() const { return m_groupsLoading; }
    bool groupsFailed() const { return m_groupsFailed; }
    bool locationPicked() const { return m_latitude.has_value(); }
    double latitude() const { return m_latitude.value_or(0.0); }
    double longitude() const { return m_longitude.value_or(0.0); }
    std::optional<double> latitudeValue() const { return m_latitude; }
    std::optional<double> longitudeValue() const { return m_longitude; }
    QString addressLabel() const;
    QString gpsText() const;
    bool canCreate() const { return locationPicked() && !m_busy; }
    bool busy() const { return m_busy; }
    void setBusy(bool busy);

    // The live group list of the screen.
    void setGroups(const QList<WarehouseGroup>& groups, bool loading, bool failed);
    // A fresh opening: empty fields, no location, "Без группы".
    Q_INVOKABLE void reset();
    // A drop-down choice; "Создать группу" is not taken but signalled.
    Q_INVOKABLE void chooseGroup(const QString& value);
    // What the map picker reported; a non-empty address replaces the typed one.
    Q_INVOKABLE void locationSelected(double latitude, double longitude, const QString& address);
    // After the group detour: the new group becomes the choice.
    void selectGroup(const std::optional<QString>& groupId);

signals:
    void changed();
    void createGroupRequested();

private:
    QString m_name, m_address, m_floor;
    std::optional<QString> m_groupId;
    std::optional<double> m_latitude, m_longitude;
    QList<WarehouseGroup> m_groups;
    bool m_groupsLoading = true;
    bool m_groupsFailed = false;
    bool m_busy = false;
};

}  // namespace velkaro::warehouses
