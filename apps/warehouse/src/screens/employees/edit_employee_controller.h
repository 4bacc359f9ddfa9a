#pragma once

// The employee editor: a new employee, or the changes of one. Name, phone and the sign-in login (with
// generation, copying and show/hide), role, allowed warehouses, salary scheme and rate, tax and
// passport data and, when editing, the active switch; saved through the staff forms' shared sequence.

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

namespace velkaro::employees {

class EditEmployeeController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen that opens the editor")
    Q_PROPERTY(bool isEditing READ isEditing CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString saveLabel READ saveLabel CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY changed)
    Q_PROPERTY(QString login READ login WRITE setLogin NOTIFY changed)
    Q_PROPERTY(bool loginHidden READ loginHidden WRITE setLoginHidden NOTIFY changed)
    Q_PROPERTY(int rolesStatus READ rolesStatus NOTIFY changed)
    Q_PROPERTY(QStringList roleOptions READ roleOptions NOTIFY changed)
    Q_PROPERTY(int roleIndex READ roleIndex NOTIFY changed)
    Q_PROPERTY(bool allWarehouses READ allWarehouses NOTIFY changed)
    Q_PROPERTY(QVariantList warehouseRows READ warehouseRows NOTIFY changed)
    Q_PROPERTY(QStringList salaryTypeLabels READ salaryTypeLabels CONSTANT)
    Q_PROPERTY(int salaryTypeIndex READ salaryTypeIndex WRITE setSalaryTypeIndex NOTIFY changed)
    Q_PROPERTY(QString rate READ rate WRITE setRate NOTIFY changed)
    Q_PROPERTY(bool autoDeduct READ autoDeduct WRITE setAutoDeduct NOTIFY changed)
    Q_PROPERTY(QString inn READ inn WRITE setInn NOTIFY changed)
    Q_PROPERTY(QString passportNumber READ passportNumber WRITE setPassportNumber NOTIFY changed)
    Q_PROPERTY(QString passportIssuedBy READ passportIssuedBy WRITE setPassportIssuedBy NOTIFY changed)
    Q_PROPERTY(QString passportIssuedDate READ passportIssuedDate WRITE setPassportIssuedDate NOTIFY changed)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    enum Status { Loading = 0, Ready = 1, Failed = 2 };
    Q_ENUM(Status)

    // `employee` none: a new employee. The container is attached at once.
    EditEmployeeController(vx::ProviderContainer* container, std::optional<Employee> employee,
                           QObject* parent = nullptr);
    ~EditEmployeeController() override;

    bool isEditing() const { return m_employee.has_value(); }
    QString title() const;
    QString saveLabel() const;
    QString name() const { return m_name; }
    void setName(const QString& v) { set(m_name, v); }
    QString phone() const { return m_phone; }
    void setPhone(const QString& v) { set(m_phone, v); }
    QString login() const { return m_login; }
    void setLogin(const QString& v) { set(m_login, v); }
    bool loginHidden() const { return m_loginHidden; }
    void setLoginHidden(bool hidden);
    int rolesStatus() const { return m_rolesStatus; }
    // "Владелец (Полный доступ к системе)" (no role), then the roles by name.
    QStringList roleOptions() const;
    // The chosen entry; -1 while the chosen role is not among the loaded roles.
    int roleIndex() const;
    bool allWarehouses() const { return m_allWarehouses; }
    const QStringList& tickedWarehouses() const { return m_ticked; }
    QVariantList warehouseRows() const;
    QStringList salaryTypeLabels() const;
    int salaryTypeIndex() const { return int(m_salaryType); }
    void setSalaryTypeIndex(int index);
    QString rate() const { return m_rate; }
    void setRate(const QString& v) { set(m_rate, v); }
    bool autoDeduct() const { return m_autoDeduct; }
    void setAutoDeduct(bool v);
    QString inn() const { return m_inn; }
    void setInn(const QString& v) { set(m_inn, v); }
    QString passportNumber() const { return m_passportNumber; }
    void setPassportNumber(const QString& v) { set(m_passportNumber, v); }
    QString passportIssuedBy() const { return m_passportIssuedBy; }
    void setPassportIssuedBy(const QString& v) { set(m_passportIssuedBy, v); }
    QString passportIssuedDate() const { return m_passportIssuedDate; }
    void setPassportIssuedDate(const QString& v) { set(m_passportIssuedDate, v); }
    bool active() const { return m_active; }
    void setActive(bool v);
    bool busy() const { return m_save.busy(); }

    Q_INVOKABLE void selectRole(int index);
    // Ticking forgets the ticked warehouses; unticking shows every warehouse unticked.
    Q_INVOKABLE void setAllWarehouses(bool checked);
    Q_INVOKABLE void setWarehouseChecked(const QString& id, bool checked);
    Q_INVOKABLE void generateLogin();
    // The field's text exactly as typed.
    Q_INVOKABLE void copyLogin();
    Q_INVOKABLE void save();
    // The sheet was closed: a running save still completes, but nothing is shown.
    Q_INVOKABLE void dismiss();

signals:
    void changed();
    // Saved: the sheet should close.
    void finished();

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void set(QString& field, const QString& value);
    // A refusal of the form's own, or empty.
    QString formError() const;
    double rateValue() const;

    std::optional<Employee> m_employee;
    // The stored login belongs to an employee with full access and this session has none: it is
    // neither shown nor written back unless a new one is typed.
    bool m_loginConcealed = false;
    std::vector<vx::Subscription> m_subscriptions;
    QString m_name, m_phone, m_login, m_rate, m_initialRate;
    QString m_inn, m_passportNumber, m_passportIssuedBy, m_passportIssuedDate;
    bool m_loginHidden = true;
    staff::RoleChoice m_role;
    bool m_allWarehouses = true;
    QStringList m_ticked;
    SalaryType m_salaryType = SalaryType::monthly;
    bool m_autoDeduct = false;
    bool m_active = true;
    int m_rolesStatus = Loading;
    QList<Warehouse> m_warehouses;
    staff::EmployeeSave m_save;
};

}  // namespace velkaro::employees
