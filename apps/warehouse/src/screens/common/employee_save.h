#pragma once

// The save sequence of every employee form (the staff dialog's and the employee editor): the filled
// fields, who may hand out what, the login check, the write through the employee list, and what the
// form is told at each end. The forms differ only in their texts and in what they write.

#include "app/task_runner.h"
#include "data/employee_repository.h"
#include "models/employee.h"
#include "models/role.h"
#include "providers/staff_rights_provider.h"
#include "state/provider.h"

#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace velkaro::staff {

struct EmployeeSaveTexts {
    QString missing;      // the name or the login is empty
    QString loginTaken;   // another employee has the login
    QString checkFailed;  // the login check got no answer; empty: no message
    QString writeFailed;  // the backend refused the write
};

// One save: a new employee, or the changes of one. Name and login come trimmed.
struct EmployeeSaveRequest {
    std::optional<Employee> original;  // the employee changed; none: a new one
    std::optional<Role> chosenRole;    // the chosen role as loaded; none: full access, or not loaded
    std::variant<NewEmployee, EmployeeChanges> write;
    QString formError;  // a refusal of the form's own (shown after the missing fields); empty: none
};

// Whether the session may write this: a new employee, another role or switching an employee back on
// hands out the chosen role, and an employee with full access is changed only with full access. The
// backend refuses the same writes.
bool maySave(const StaffRights& rights, const EmployeeSaveRequest& request);

class EmployeeSave {
public:
    // `busyChanged` after each change of busy(); `saved` once a write went through while the form is open.
    EmployeeSave(EmployeeSaveTexts texts, std::function<void()> busyChanged, std::function<void()> saved);

    bool busy() const { return m_busy; }
    // The form was closed: later answers neither show messages nor report the save.
    void dismiss() { m_open = false; }
    bool isOpen() const { return m_open; }

    // Runs the sequence in `tasks` unless one is running (a second press saves nothing).
    void start(vx::ProviderContainer* container, TaskRunner& tasks, EmployeeSaveRequest request);

private:
    void setBusy(bool busy);
    void loginChecked(std::optional<bool> taken, EmployeeSaveRequest request);
    void written(bool ok);

    EmployeeSaveTexts m_texts;
    std::function<void()> m_busyChanged;
    std::function<void()> m_saved;
    vx::ProviderContainer* m_container = nullptr;
    TaskRunner* m_tasks = nullptr;
    bool m_busy = false;
    bool m_open = true;
};

}  // namespace velkaro::staff
