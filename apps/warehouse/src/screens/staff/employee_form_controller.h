#pragma once

// The employee form of the staff dialog: name, sign-in login (generated for a new employee), role,
// allowed warehouses and, for an existing employee, the active switch; saved through the employee
// list after the login check, or the employee deleted.

#include "app/screen_controller.h"
#include "models/employee.h"
#include "models/role.h"
#include "models/warehouse.h"
#include "screens/common/employee_form_fields.h"
#include "screens/common/employee_save.h"
#include "state/provider.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <vector>

namespace velkaro::staff {

class EmployeeFormController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the staff dialog")
    Q_PROPERTY(bool isNew READ isNew CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString login READ login WRITE setLogin NOTIFY changed)
    Q_PROPERTY(int rolesStatus READ rolesStatus NOTIFY changed)
    Q_PROPERTY(QStringList roleOptions READ roleOptions NOTIFY changed)
    Q_PROPERTY(int roleIndex READ roleIndex NOTIFY changed)
    Q_PROPERTY(int warehousesStatus READ warehousesStatus NOTIFY changed)
    Q_PROPERTY(QVariantList warehouseRows READ warehouseRows NOTIFY changed)
    Q_PROPERTY(bool allWarehouses READ allWarehouses NOTIFY changed)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString deleteQuestion READ deleteQuestion CONSTANT)
public:
    enum Status { Loading = 0, Ready = 1, Failed = 2 };
    Q_ENUM(Status)

    EmployeeFormController(vx::ProviderContainer* container, std::optional<Employee> employee,
                           QObject* parent = nullptr);
    ~EmployeeFormController() override;

    bool isNew() const { return !m_employee; }
    QString title() const {
        return isNew() ? QStringLiteral("Новый сотрудник") : QStringLiteral("Редактировать");
    }
    QString name() const { return m_name; }
    void setName(const QString& name);
    QString login() const { return m_login; }
    void setLogin(const QString& login);
    int rolesStatus() const { return m_rolesStatus; }
    // "Владелец (полный доступ)" (no role), then the loaded roles' names.
    QStringList roleOptions() const;
    // The chosen entry; -1 when the employee's role is not among the loaded roles.
    int roleIndex() const;
    const std::optional<QString>& roleId() const { return m_role.roleId(); }
    int warehousesStatus() const { return m_warehousesStatus; }
    QVariantList warehouseRows() const;
    bool allWarehouses() const { return m_allowed.isEmpty(); }
    const QStringList& allowedWarehouses() const { return m_allowed; }
    bool active() const { return m_active; }
    void setActive(bool active);
    bool busy() const { return m_save.busy() || m_deleting; }
    QString deleteQuestion() const;

    Q_INVOKABLE void selectRole(int index);
    Q_INVOKABLE void generateLogin();
    Q_INVOKABLE void copyLogin();
    // Ticking empties the choice (all warehouses); unticking changes nothing.
    Q_INVOKABLE void setAllWarehouses(bool checked);
    Q_INVOKABLE void setWarehouseChecked(const QString& id, bool checked);
    Q_INVOKABLE void save();
    // After the user confirmed the question.
    Q_INVOKABLE void confirmDelete();
    // The form was closed: later answers neither show messages nor close it again.
    Q_INVOKABLE void dismiss();

signals:
    void changed();
    // The form should close.
    void finished();

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    std::optional<Employee> m_employee;
    std::vector<vx::Subscription> m_subscriptions;
    QString m_name, m_login;
    RoleChoice m_role;
    QStringList m_allowed;
    bool m_active = true;
    EmployeeSave m_save;
    bool m_deleting = false;
    int m_rolesStatus = Loading;
    int m_warehousesStatus = Loading;
    QList<Warehouse> m_warehouses;
};

}  // namespace velkaro::staff
