#include "screens/employees/employee_profile_controller.h"

#include "app/error_hooks.h"
#include "common/counted_noun.h"
#include "data/employee_repository.h"
#include "providers/auth_provider.h"
#include "providers/employee_provider.h"
#include "providers/employee_repository_provider.h"
#include "providers/warehouses_provider.h"
#include "screens/employees/employee_profile_format.h"
#include "screens/employees/employees_format.h"

#include <exception>

namespace velkaro::employees {

namespace {

// A failed local write is logged by the store; the dialog only stays open.
QCoro::Task<bool> storeExpense(std::shared_ptr<EmployeeRepository> repository, QString companyId, QString employeeId,
                               QString employeeName, double amount, std::optional<QString> comment, QString by) {
    try {
        co_await repository->addExpense(std::move(companyId), std::move(employeeId), std::move(employeeName), amount,
                                        std::move(comment), std::move(by));
        co_return true;
    } catch (const std::exception&) {
    }
    co_return false;
}

QCoro::Task<bool> dropExpense(std::shared_ptr<EmployeeRepository> repository, QString expenseId, QString by) {
    try {
        co_await repository->deleteExpense(std::move(expenseId), std::move(by));
        co_return true;
    } catch (const std::exception&) {
    }
    co_return false;
}

// Its outcome is the employee list's to log; the profile is gone by then.
QCoro::Task<> dropEmployee(EmployeeListNotifier* list, QString id) {
    const bool done = co_await list->deleteEmployee(std::move(id));
    (void)done;
}

double number(const QVariant& v) {
    return v.isNull() ? 0.0 : v.toDouble();
}

}  // namespace

EmployeeProfileController::EmployeeProfileController(vx::ProviderContainer* container, Employee employee,
                                                     QObject* parent)
    : ScreenController(parent), m_employee(std::move(employee)) {
    attach(container);
}

EmployeeProfileController::~EmployeeProfileController() = default;

void EmployeeProfileController::attached(vx::ProviderContainer* container) {
    m_subscriptions.clear();
    m_subscriptions.push_back(container->listen(
        employeeListProvider,
        [this](const EmployeeListState& list) {
            // Edits that reach the list show at once; an employee no longer listed stays as passed.
            if (!list.hasValue()) return;
            for (const Employee& e : list.value())
                if (e.id() == m_employee.id()) {
                    m_employee = e;
                    emit changed();
                    return;
                }
        },
        true));
    m_subscriptions.push_back(container->listen(
        rolesListProvider,
        [this](const vx::AsyncValue<QList<Role>>& roles) {
            m_roles = roles.hasValue() ? std::optional(roles.value()) : std::nullopt;
            emit changed();
        },
        true));
    m_subscriptions.push_back(container->listen(
        warehousesProvider,
        [this](const vx::AsyncValue<QList<Warehouse>>& warehouses) {
            m_warehouses = warehouses;
            emit changed();
        },
        true));
    m_subscriptions.push_back(container->listen(
        priceFormatterProvider,
        [this](const PriceFormatter& format) {
            m_money = format;
            emit changed();
        },
        true));
    showTab(m_tab);
}

void EmployeeProfileController::release() {
    m_subscriptions.clear();
    m_activitySubscription.close();
    m_expensesSubscription.close();
}

QString EmployeeProfileController::initialsText() const {
    return initials(m_employee.name());
}
QString EmployeeProfileController::roleText() const {
    return profileRoleLabel(m_employee, m_roles);
}
QString EmployeeProfileController::warehousesText() const {
    return profileWarehousesLabel(m_employee, m_warehouses);
}
QString EmployeeProfileController::pinText() const {
    return profilePinLabel(m_employee);
}
QString EmployeeProfileController::createdText() const {
    return profileCreatedLabel(m_employee.createdAt());
}
QVariantList EmployeeProfileController::passportRowsList() const {
    return passportRows(m_employee);
}
QString EmployeeProfileController::salaryTypeText() const {
    return salaryTypeLabel(m_employee.salaryType());
}
QString EmployeeProfileController::rateText() const {
    return salaryRateLabel(m_employee, m_money);
}
QString EmployeeProfileController::accrualText() const {
    return accrualLabel(m_employee.salaryAutoDeduct());
}
QString EmployeeProfileController::deleteQuestion() const {
    return QStringLiteral("Вы уверены что хотите удалить \"") + m_employee.name() +
           QStringLiteral("\"? Это скроет его из списков, его статистика всё равно останется в истории операций.");
}

void EmployeeProfileController::showTab(int tab) {
    m_tab = tab;
    if (!m_container) return;
    if (tab == AnalyticsTab) {
        m_period = QStringLiteral("30days");
        followActivity();
    } else {
        m_activitySubscription.close();
    }
    if (tab == ExpensesTab)
        followExpenses();
    else
        m_expensesSubscription.close();
    emit changed();
}

void EmployeeProfileController::selectPeriod(const QString& period) {
    if (period == m_period || !activityPeriods().contains(period)) return;
    m_period = period;
    followActivity();
    emit changed();
}

void EmployeeProfileController::followActivity() {
    m_activityStatus = Loading;
    m_activityError.clear();
    m_activity.clear();
    m_activitySubscription = m_container->listen(
        employeeActivityProvider(m_employee.id() + QLatin1Char(':') + m_period),
        [this](const vx::AsyncValue<QVariantMap>& activity) {
            m_activityStatus = activity.hasError() ? Failed : activity.hasValue() ? Ready : Loading;
            m_activityError =
                activity.hasError() ? QStringLiteral("Ошибка загрузки: ") + activity.errorMessage() : QString();
            m_activity = m_activityStatus == Ready ? activity.value() : QVariantMap();
            emit changed();
        },
        true);
}

void EmployeeProfileController::followExpenses() {
    m_expensesSubscription = m_container->listen(
        employeeExpensesProvider(m_employee.id()),
        [this](const vx::AsyncValue<QList<QVariantMap>>& book) {
            // While the book is read again the rows shown stay; only a first read shows progress.
            if (book.hasValue()) {
                m_expensesStatus = Ready;
                m_expensesError.clear();
                m_expenses = book.value();
                if (!book.isLoading()) m_removed.clear();
            } else if (book.hasError()) {
                m_expensesStatus = Failed;
                m_expensesError = QStringLiteral("Ошибка: ") + book.errorMessage();
            } else {
                m_expensesStatus = Loading;
            }
            emit changed();
        },
        true);
}

QString EmployeeProfileController::salesCountText() const {
    return QString::number(m_activity.value(QStringLiteral("salesCount")).toInt());
}

QString EmployeeProfileController::revenueText() const {
    return moneyText(m_money, number(m_activity.value(QStringLiteral("totalRevenue"))));
}

QVariantList EmployeeProfileController::topItems() const {
    QVariantList items;
    for (const QVariant& v : m_activity.value(QStringLiteral("topItems")).toList()) {
        const QVariantMap item = v.toMap();
        const QString name = item.value(QStringLiteral("product_name")).toString();
        items << QVariantMap{{QStringLiteral("qty"), quantityText(item.value(QStringLiteral("total_qty")))},
                             {QStringLiteral("name"), name.isEmpty() ? QStringLiteral("Неизвестно") : name},
                             {QStringLiteral("sum"), moneyText(m_money, number(item.value(QStringLiteral("total_sum"))))}};
    }
    return items;
}

QVariantList EmployeeProfileController::expenses() const {
    QVariantList rows;
    for (const QVariantMap& row : m_expenses) {
        const QString id = row.value(QStringLiteral("id")).toString();
        if (m_removed.contains(id)) continue;
        rows << QVariantMap{{QStringLiteral("id"), id},
                            {QStringLiteral("comment"), row.value(QStringLiteral("comment")).toString()},
                            {QStringLiteral("date"), expenseDateLine(row.value(QStringLiteral("created_at")))},
                            {QStringLiteral("amountText"),
                             QStringLiteral("-") + moneyText(m_money, number(row.value(QStringLiteral("amount"))))}};
    }
    return rows;
}

QString EmployeeProfileController::expensesTotalText() const {
    double total = 0;
    for (const QVariantMap& row : m_expenses)
        if (!m_removed.contains(row.value(QStringLiteral("id")).toString()))
            total += number(row.value(QStringLiteral("amount")));
    return moneyText(m_money, total);
}

QString EmployeeProfileController::expensesCountText() const {
    qsizetype count = 0;
    for (const QVariantMap& row : m_expenses)
        if (!m_removed.contains(row.value(QStringLiteral("id")).toString())) ++count;
    return countedNoun(count, nouns::record);
}

QString EmployeeProfileController::who() const {
    return enteredByName(m_container->read(authProvider).currentEmployee, m_container->read(currentCompanyProvider));
}

void EmployeeProfileController::addExpense(const QString& amountText, const QString& comment) {
    if (m_adding || !m_container) return;
    const std::optional<double> amount = parseExpenseAmount(amountText);
    if (!amount) return;
    const std::optional<Company> company = m_container->read(currentCompanyProvider);
    if (!company) return;
    const QString note = comment.trimmed();
    m_adding = true;
    emit changed();
    // The book and the dashboard figures follow the local expense table: nothing to refresh here.
    tasks().run(storeExpense(m_container->read(employeeRepositoryProvider), company->id(), m_employee.id(),
                             m_employee.name(), *amount, note.isEmpty() ? std::nullopt : std::optional(note), who()),
                [this](bool ok) {
                    m_adding = false;
                    emit changed();
                    if (ok) emit expenseAdded();
                });
}

QString EmployeeProfileController::removeQuestion(const QString& expenseId) const {
    double amount = 0;
    for (const QVariantMap& row : m_expenses)
        if (row.value(QStringLiteral("id")).toString() == expenseId) amount = number(row.value(QStringLiteral("amount")));
    return QStringLiteral("Вы уверены, что хотите удалить этот расход на сумму ") + moneyText(m_money, amount) + QStringLiteral("?");
}

void EmployeeProfileController::removeExpense(const QString& expenseId) {
    if (!m_container || expenseId.isEmpty()) return;
    m_removed.insert(expenseId);
    emit changed();
    tasks().run(dropExpense(m_container->read(employeeRepositoryProvider), expenseId, who()), [](bool) {});
}

void EmployeeProfileController::deleteEmployee() {
    if (!m_container) return;
    EmployeeListNotifier* list = m_container->notifier(employeeListProvider);
    const QString id = m_employee.id();
    emit closeRequested();
    spawn(dropEmployee(list, id));
}

}  // namespace velkaro::employees
