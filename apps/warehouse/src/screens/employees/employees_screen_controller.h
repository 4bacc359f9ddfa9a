#pragma once

// The staff screen: the company's employees as cards, narrowed by a search over name and phone; a
// card asks for the employee's profile, the add button opens the editor for a new employee.

#include "app/screen_controller.h"
#include "models/employee.h"
#include "models/role.h"
#include "screens/employees/edit_employee_controller.h"
#include "screens/employees/employee_profile_controller.h"
#include "state/provider.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

namespace velkaro::employees {

class EmployeesScreenController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int listStatus READ listStatus NOTIFY changed)
    Q_PROPERTY(QString listError READ listError NOTIFY changed)
    // "N сотрудников в штате" while the list is loaded, else empty.
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText NOTIFY changed)
    // The cards that pass the search, in the list's order.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    // "Нет сотрудников" or "Не найдено" while no card passes; else empty.
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)
public:
    enum Status { Loading = 0, Ready = 1, Failed = 2 };
    Q_ENUM(Status)
    // The badge colours (BadgeKind).
    enum Badge { BadgeClosed = 0, BadgeOwner = 1, BadgeRole = 2, BadgeUnknown = 3 };
    Q_ENUM(Badge)

    explicit EmployeesScreenController(QObject* parent = nullptr);
    ~EmployeesScreenController() override;

    int listStatus() const { return m_status; }
    QString listError() const { return m_error; }
    QString countText() const;
    QString searchText() const { return m_search; }
    QVariantList cards() const { return m_cards; }
    QString emptyTitle() const;
    // The employee shown under this id, or none.
    std::optional<Employee> employee(const QString& id) const;

    // Kept lower-cased, not trimmed.
    Q_INVOKABLE void setSearch(const QString& text);
    // A tap on a card: asks for the employee's profile.
    Q_INVOKABLE void openProfile(const QString& id);
    // The add button: the editor for a new employee.
    Q_INVOKABLE void add();
    // The profile of a listed employee, for the sheet that shows it (the previous one is let go);
    // none for an id not listed.
    Q_INVOKABLE velkaro::employees::EmployeeProfileController* profileFor(const QString& id);
    // The profile's edit button: the editor for that listed employee.
    Q_INVOKABLE void edit(const QString& id);

signals:
    void changed();
    // The profile of this employee should open over the screen (profileFor makes it).
    void profileRequested(const QString& employeeId);
    void editRequested(velkaro::employees::EditEmployeeController* editor);

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void refresh();

    std::vector<vx::Subscription> m_subscriptions;
    int m_status = Loading;
    QString m_error;
    QList<Employee> m_employees;
    std::optional<QList<Role>> m_roles;
    QString m_search;
    QVariantList m_cards;
    QPointer<EditEmployeeController> m_editor;
    QPointer<EmployeeProfileController> m_profile;
};

}  // namespace velkaro::employees
