/*
 * Checks an employee form and writes it through the employee list, in steps that can each end the
 * save. start() tests the fields, the form's own error and the rights at once, then asks whether
 * the login is taken; loginChecked() takes that answer and starts the write, and written() reports
 * the result. The busy flag goes up before the login check and down at whichever later step ends
 * the save. Closing the form mutes the later messages and the saved callback but does not stop the
 * steps.
 */
#include "screens/common/employee_save.h"

#include "providers/employee_provider.h"
#include "utils/snack_bar.h"

#include <exception>

namespace velkaro::staff {

namespace {

const NewEmployee* created(const EmployeeSaveRequest& r) {
    return std::get_if<NewEmployee>(&r.write);
}
const EmployeeChanges* changed(const EmployeeSaveRequest& r) {
    return std::get_if<EmployeeChanges>(&r.write);
}

// The login the write sets; none when a change leaves the stored one.
std::optional<QString> loginOf(const EmployeeSaveRequest& r) {
    if (const NewEmployee* v = created(r)) return v->pinCode;
    // The variant has two alternatives, so once it is not a NewEmployee, changed() gives a usable
    // pointer.
    return changed(r)->pinCode;
}

QString nameOf(const EmployeeSaveRequest& r) {
    if (const NewEmployee* v = created(r)) return v->name;
    return changed(r)->name;
}

// The role the employee would have after the write. Clearing wins over a new role id; with
// neither, the original's role stays, so maySave() sees no role change.
std::optional<QString> roleOf(const EmployeeSaveRequest& r) {
    if (const NewEmployee* v = created(r)) return v->roleId;
    const EmployeeChanges* c = changed(r);
    if (c->clearRole) return std::nullopt;
    return c->roleId ? c->roleId : r.original ? r.original->roleId() : std::nullopt;
}

// No answer from the login check is no "free": none.
QCoro::Task<std::optional<bool>> loginTaken(QCoro::Task<bool> check) {
    // The await has to sit inside the try, because a failed check throws there. loginChecked()
    // then tells three answers apart: true is taken, false is free, none is unknown.
    try {
        co_return co_await check;
    } catch (const std::exception& e) {
        qCWarning(lcStaff).noquote() << "login check failed: " << e.what();
        co_return std::nullopt;
    }
}

QCoro::Task<bool> wasCreated(QCoro::Task<std::optional<Employee>> create) {
    co_return (co_await create).has_value();
}

}  // namespace

bool maySave(const StaffRights& rights, const EmployeeSaveRequest& request) {
    if (rights.fullAccess) return true;
    const std::optional<Employee>& original = request.original;
    if (original && !original->roleId()) return false;
    const bool active = changed(request) ? changed(request)->isActive : true;
    // An inactive employee who keeps the role but is switched on counts as a grant; renaming an
    // active one with the same role does not, and passes without asking about the role. That also
    // lets a change through when the unchanged role is not among the loaded ones.
    const bool grants =
        !original || original->roleId() != roleOf(request) || (!original->isActive() && active);
    return !grants || rights.mayGrantRole(request.chosenRole);
}

EmployeeSave::EmployeeSave(EmployeeSaveTexts texts, std::function<void()> busyChanged,
                           std::function<void()> saved)
    : m_texts(std::move(texts)), m_busyChanged(std::move(busyChanged)), m_saved(std::move(saved)) {}

void EmployeeSave::setBusy(bool busy) {
    if (m_busy == busy) return;
    m_busy = busy;
    if (m_busyChanged) m_busyChanged();
}

void EmployeeSave::start(vx::ProviderContainer* container, TaskRunner& tasks, EmployeeSaveRequest request) {
    if (!container || m_busy) return;
    // The later steps use both pointers after this call has returned, so the container and the
    // runner must live until the save has ended.
    m_container = container;
    m_tasks = &tasks;
    const std::optional<QString> login = loginOf(request);
    if (nameOf(request).isEmpty() || (login && login->isEmpty())) {
        showErrorSnackBar(container, m_texts.missing);
        return;
    }
    if (!request.formError.isEmpty()) {
        showErrorSnackBar(container, request.formError);
        return;
    }
    if (!maySave(container->read(staffRightsProvider), request)) {
        showErrorSnackBar(container, kNeedsFullAccess);
        return;
    }
    setBusy(true);
    if (!login) {  // the stored login stays: nothing to check
        loginChecked(false, std::move(request));
        return;
    }
    // A change names its own employee as the one to exclude from the check; a new employee has no
    // id to give.
    std::optional<QString> excludeId;
    if (const EmployeeChanges* c = changed(request)) excludeId = c->id;
    EmployeeListNotifier* list = container->notifier(employeeListProvider);
    tasks.run(loginTaken(list->isPinCodeTaken(*login, excludeId)),
              [this, request = std::move(request)](std::optional<bool> taken) mutable {
                  loginChecked(taken, std::move(request));
              });
}

void EmployeeSave::loginChecked(std::optional<bool> taken, EmployeeSaveRequest request) {
    // An unknown answer ends the save just as a taken login does. Busy goes down even when the
    // form is closed or the message is empty, so the flag cannot stay up.
    if (!taken || *taken) {
        setBusy(false);
        const QString& message = taken ? m_texts.loginTaken : m_texts.checkFailed;
        if (m_open && !message.isEmpty()) showErrorSnackBar(m_container, message);
        return;
    }
    EmployeeListNotifier* list = m_container->notifier(employeeListProvider);
    if (NewEmployee* values = std::get_if<NewEmployee>(&request.write))
        m_tasks->run(wasCreated(list->createEmployee(std::move(*values))), [this](bool ok) { written(ok); });
    else
        m_tasks->run(list->updateEmployee(std::get<EmployeeChanges>(std::move(request.write))),
                     [this](bool ok) { written(ok); });
}

void EmployeeSave::written(bool ok) {
    // Lowered before the form is told, so the saved callback already sees busy() as false.
    setBusy(false);
    if (!m_open) return;
    if (ok) {
        if (m_saved) m_saved();
    } else if (m_container->notifier(employeeListProvider)->lastWriteHitTakenLogin()) {
        // Taken in another company: the check before the write sees only this company's logins.
        showErrorSnackBar(m_container, m_texts.loginTaken);
    } else {
        showErrorSnackBar(m_container, m_texts.writeFailed);
    }
}

}  // namespace velkaro::staff
