/*
 * Holds the editor's form state and turns it into one save request. The constructor copies a given
 * employee into the fields, then attaches to the container, whose role and warehouse listeners
 * fill the choices; edits go through setters that emit changed() for the view. save() collects the
 * fields into either a NewEmployee or an EmployeeChanges and hands it, with the form's own refusal
 * text, to m_save, which reports back through the two callbacks given at construction. Without a
 * container save() does nothing.
 */
#include "screens/employees/edit_employee_controller.h"

#include "common/number_input.h"
#include "providers/employee_provider.h"
#include "providers/staff_rights_provider.h"
#include "screens/common/staff_format.h"

namespace velkaro::employees {

namespace {

QString textOf(const std::optional<QString>& value) {
    return value.value_or(QString());
}

}  // namespace

EditEmployeeController::EditEmployeeController(vx::ProviderContainer* container, std::optional<Employee> employee,
                                               QObject* parent)
    : ScreenController(parent),
      m_employee(std::move(employee)),
      m_save({QStringLiteral("Заполните имя и пин-код"),
              QStringLiteral("Этот пин-код уже используется другим сотрудником"),
              QStringLiteral("Не удалось проверить пин-код. Попробуйте еще раз."),
              QStringLiteral("Не удалось сохранить сотрудника. Попробуйте еще раз.")},
             [this] { emit changed(); }, [this] { emit finished(); }) {
    // The `employee` parameter has been moved from by now, so the fields are filled from
    // m_employee.
    if (m_employee) {
        const Employee& e = *m_employee;
        m_name = e.name();
        m_phone = textOf(e.phone());
        // An employee without a role is the full-access owner, so that login is kept from a
        // session lacking full access. A null container counts as lacking it. The flag is needed
        // again in save(), where an empty login field must then not be taken as a new login.
        m_loginConcealed = !e.roleId() && !(container && container->read(staff::staffRightsProvider).fullAccess);
        if (!m_loginConcealed) m_login = e.pinCode();
        m_inn = textOf(e.inn());
        m_passportNumber = textOf(e.passportNumber());
        m_passportIssuedBy = textOf(e.passportIssuedBy());
        m_passportIssuedDate = textOf(e.passportIssuedDate());
        // Every decimal shown, so a save that leaves the field alone keeps the stored rate.
        if (e.salaryAmount() > 0) m_rate = numberFieldText(e.salaryAmount());
        m_role.setRoleId(e.roleId());
        // No list at all means every warehouse, while a present but empty list means none; the two
        // must stay distinct, because save() writes the same distinction back.
        m_allWarehouses = !e.allowedWarehouses();
        m_ticked = e.allowedWarehouses().value_or(QStringList());
        m_salaryType = e.salaryType();
        m_autoDeduct = e.salaryAutoDeduct();
        m_active = e.isActive();
    }
    // Taken after the field is filled, since rateValue() compares against this text to tell
    // whether the rate was edited. For a stored rate of 0 both texts are empty.
    m_initialRate = m_rate;
    // Attached last, so that listeners which run during the call find the role and the other
    // fields already set.
    attach(container);
}

EditEmployeeController::~EditEmployeeController() = default;

void EditEmployeeController::attached(vx::ProviderContainer* container) {
    m_subscriptions.push_back(container->listen(
        rolesListProvider,
        [this](const vx::AsyncValue<QList<Role>>& roles) {
            // An error wins over a value: if both are present the status is Failed and the role
            // list is emptied on the next line, so old roles are not offered beside the failure.
            m_rolesStatus = roles.hasError() ? Failed : roles.hasValue() ? Ready : Loading;
            m_role.setRoles(roles.hasError() ? QList<Role>() : roles.valueOr({}));
            emit changed();
        },
        true));
    m_subscriptions.push_back(container->listen(
        employeeWarehouseChoicesProvider,
        [this](const QList<Warehouse>& warehouses) {
            m_warehouses = warehouses;
            emit changed();
        },
        true));
}

QString EditEmployeeController::title() const {
    return isEditing() ? QStringLiteral("Редактировать сотрудника") : QStringLiteral("Новый сотрудник");
}

QString EditEmployeeController::saveLabel() const {
    return isEditing() ? QStringLiteral("Сохранить") : QStringLiteral("Создать сотрудника");
}

void EditEmployeeController::set(QString& field, const QString& value) {
    // An unchanged value emits nothing, which keeps a two-way bound text field from signalling
    // back and forth.
    if (field == value) return;
    field = value;
    emit changed();
}

void EditEmployeeController::setLoginHidden(bool hidden) {
    if (m_loginHidden == hidden) return;
    m_loginHidden = hidden;
    emit changed();
}

void EditEmployeeController::setSalaryTypeIndex(int index) {
    // The range is checked before the cast, so m_salaryType never holds a number outside the enum;
    // an index of -1, as a view sends for no selection, is ignored.
    if (index < 0 || index > int(SalaryType::percentServices) || index == int(m_salaryType)) return;
    m_salaryType = SalaryType(index);
    emit changed();
}

void EditEmployeeController::setAutoDeduct(bool v) {
    if (m_autoDeduct == v) return;
    m_autoDeduct = v;
    emit changed();
}

void EditEmployeeController::setActive(bool v) {
    if (m_active == v) return;
    m_active = v;
    emit changed();
}

QStringList EditEmployeeController::roleOptions() const {
    return m_role.options(QStringLiteral("Владелец (Полный доступ к системе)"));
}

int EditEmployeeController::roleIndex() const {
    return m_role.index();
}

void EditEmployeeController::selectRole(int index) {
    if (m_role.select(index)) emit changed();
}

QVariantList EditEmployeeController::warehouseRows() const {
    return staff::warehouseRows(m_warehouses, m_ticked);
}

void EditEmployeeController::setAllWarehouses(bool checked) {
    m_allWarehouses = checked;
    // Dropping the ticks means that unticking "all" later starts from an empty choice, which
    // formError() refuses until a warehouse is ticked.
    if (checked) m_ticked.clear();
    emit changed();
}

void EditEmployeeController::setWarehouseChecked(const QString& id, bool checked) {
    staff::tickWarehouse(m_ticked, id, checked);
    emit changed();
}

QStringList EditEmployeeController::salaryTypeLabels() const {
    // The position in this list is the SalaryType value that setSalaryTypeIndex() casts to, so the
    // order must follow the enum and a new type needs its label at the same place.
    return {QStringLiteral("Месячная"),    QStringLiteral("Почасовая"),   QStringLiteral("Дневная"),
            QStringLiteral("Недельная"),   QStringLiteral("% от продаж"), QStringLiteral("% от услуг")};
}

void EditEmployeeController::generateLogin() {
    // Goes through setLogin() so the view is told; the new text then counts as typed, and save()
    // writes it even where the stored login was concealed.
    setLogin(staff::_generateKey());
}

void EditEmployeeController::copyLogin() {
    staff::copyLoginText(m_container, m_login, QStringLiteral("Пароль скопирован"));
}

void EditEmployeeController::dismiss() {
    m_save.dismiss();
}

QString EditEmployeeController::formError() const {
    // Checked before the rate, so when both are wrong only the warehouse message is returned. A
    // missing name or login is not looked at here; the texts for that were given to m_save.
    if (!m_allWarehouses && m_ticked.isEmpty()) return QStringLiteral("Выберите хотя бы один склад");
    if (const QString e = numberError(m_rate, NumberKind::money); !e.isEmpty())
        return QStringLiteral("Ставка / %: ") + e.toLower();
    return {};
}

double EditEmployeeController::rateValue() const {
    // The field's text may not carry the stored number exactly, so an untouched field returns the
    // stored amount itself instead of parsing it back. Typing the original text again counts as
    // untouched too. Otherwise text that does not parse gives 0.0, and it is formError() that
    // reports bad input.
    if (m_employee && m_rate == m_initialRate) return m_employee->salaryAmount();
    return parseMoney(m_rate).value_or(0.0);
}

void EditEmployeeController::save() {
    // The busy check keeps a second press from starting another save while one is running.
    if (!m_container || busy()) return;
    staff::EmployeeSaveRequest request;
    request.original = m_employee;
    request.chosenRole = m_role.chosen();
    // A refusal does not stop the method here; it travels in the request, and the rest is still
    // filled in.
    request.formError = formError();
    const QString name = m_name.trimmed();
    const QString login = m_login.trimmed();
    // Ticks are passed on only when "all" is off; with "all" on the value stays absent, matching
    // how the constructor reads it.
    const std::optional<QStringList> allowed =
        m_allWarehouses ? std::nullopt : std::optional<QStringList>(m_ticked);
    if (!m_employee) {
        NewEmployee v;
        v.name = name;
        v.pinCode = login;
        v.roleId = m_role.roleId();
        v.allowedWarehouses = allowed;
        // Empty fields are stored as empty texts on creation.
        v.phone = m_phone.trimmed();
        v.inn = m_inn.trimmed();
        v.passportNumber = m_passportNumber.trimmed();
        v.passportIssuedBy = m_passportIssuedBy.trimmed();
        v.passportIssuedDate = m_passportIssuedDate.trimmed();
        v.salaryType = m_salaryType;
        v.salaryAmount = rateValue();
        v.salaryAutoDeduct = m_autoDeduct;
        request.write = v;
    } else {
        // Only a change carries the active switch; a new employee is created without it.
        EmployeeChanges c;
        c.id = m_employee->id();
        c.name = name;
        // A login this session was never shown stays as stored unless a new one was typed.
        if (!(m_loginConcealed && login.isEmpty())) c.pinCode = login;
        c.roleId = m_role.roleId();
        // An absent roleId alone could equally mean "leave the role as it is", so the flag says
        // outright that the role is to be removed. The same pairing is used for the warehouses and
        // the personal fields below.
        c.clearRole = !m_role.roleId();
        c.allowedWarehouses = allowed;
        c.clearAllowedWarehouses = m_allWarehouses;
        c.isActive = m_active;
        // Empty fields become null on a change.
        const auto personal = [](const QString& text, std::optional<QString>& value, bool& clear) {
            // Text of blanks only is trimmed to empty and sets the flag: "  " gives value "" with
            // clear true, while " 12 " gives "12" with clear false.
            value = text.trimmed();
            clear = value->isEmpty();
        };
        personal(m_phone, c.phone, c.clearPhone);
        personal(m_inn, c.inn, c.clearInn);
        personal(m_passportNumber, c.passportNumber, c.clearPassportNumber);
        personal(m_passportIssuedBy, c.passportIssuedBy, c.clearPassportIssuedBy);
        personal(m_passportIssuedDate, c.passportIssuedDate, c.clearPassportIssuedDate);
        c.salaryType = m_salaryType;
        c.salaryAmount = rateValue();
        c.salaryAutoDeduct = m_autoDeduct;
        request.write = c;
    }
    // The request is moved away, so nothing may read it after this call. It holds its own copy of
    // the original employee and of the entered values, so later edits to the fields do not alter a
    // save under way.
    m_save.start(m_container, tasks(), std::move(request));
}

}  // namespace velkaro::employees
