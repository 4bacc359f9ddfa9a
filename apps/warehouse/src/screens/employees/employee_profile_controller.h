#pragma once

// One employee's profile over the staff screen: the header, the info tab (role, warehouses, login,
// passport and salary, deletion), the analytics tab (sales over a chosen period) and the expense
// book with adding and removing. The employee follows the live list while the profile is open. The
// analytics and the book are followed only while their tab is shown, so a tab shown again reads
// afresh and starts at its first state.

#include "app/screen_controller.h"
#include "models/employee.h"
#include "models/role.h"
#include "models/warehouse.h"
#include "providers/currency_provider.h"
#include "state/async_value.h"
#include "state/provider.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace velkaro::employees {

class EmployeeProfileController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the staff screen")
    Q_PROPERTY(QString employeeId READ employeeId CONSTANT)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString initials READ initialsText NOTIFY changed)
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(QString roleText READ roleText NOTIFY changed)
    Q_PROPERTY(QString warehousesText READ warehousesText NOTIFY changed)
    Q_PROPERTY(QString pinText READ pinText NOTIFY changed)
    Q_PROPERTY(QString createdText READ createdText NOTIFY changed)
    Q_PROPERTY(QString phone READ phone NOTIFY changed)
    Q_PROPERTY(QVariantList passportRows READ passportRowsList NOTIFY changed)
    Q_PROPERTY(QString salaryTypeText READ salaryTypeText NOTIFY changed)
    Q_PROPERTY(QString rateText READ rateText NOTIFY changed)
    Q_PROPERTY(QString accrualText READ accrualText NOTIFY changed)
    Q_PROPERTY(QString deleteQuestion READ deleteQuestion NOTIFY changed)
    // The analytics tab.
    Q_PROPERTY(QString period READ period NOTIFY changed)
    Q_PROPERTY(int activityStatus READ activityStatus NOTIFY changed)
    Q_PROPERTY(QString activityError READ activityError NOTIFY changed)
    Q_PROPERTY(QString salesCountText READ salesCountText NOTIFY changed)
    Q_PROPERTY(QString revenueText READ revenueText NOTIFY changed)
    Q_PROPERTY(QVariantList topItems READ topItems NOTIFY changed)
    // The expense tab.
    Q_PROPERTY(int expensesStatus READ expensesStatus NOTIFY changed)
    Q_PROPERTY(QString expensesError READ expensesError NOTIFY changed)
    Q_PROPERTY(QVariantList expenses READ expenses NOTIFY changed)
    Q_PROPERTY(QString expensesTotalText READ expensesTotalText NOTIFY changed)
    Q_PROPERTY(QString expensesCountText READ expensesCountText NOTIFY changed)
    Q_PROPERTY(bool adding READ adding NOTIFY changed)
public:
    enum Status { Loading = 0, Ready = 1, Failed = 2 };
    Q_ENUM(Status)
    enum Tab { InfoTab = 0, AnalyticsTab = 1, ExpensesTab = 2 };
    Q_ENUM(Tab)

    EmployeeProfileController(vx::ProviderContainer* container, Employee employee, QObject* parent = nullptr);
    ~EmployeeProfileController() override;

    const Employee& employee() const { return m_employee; }
    QString employeeId() const { return m_employee.id(); }
    QString name() const { return m_employee.name(); }
    QString initialsText() const;
    bool active() const { return m_employee.isActive(); }
    QString roleText() const;
    QString warehousesText() const;
    QString pinText() const;
    QString createdText() const;
    QString phone() const { return m_employee.phone().value_or(QString()); }
    QVariantList passportRowsList() const;
    QString salaryTypeText() const;
    QString rateText() const;
    QString accrualText() const;
    QString deleteQuestion() const;

    QString period() const { return m_period; }
    int activityStatus() const { return m_activityStatus; }
    QString activityError() const { return m_activityError; }
    QString salesCountText() const;
    QString revenueText() const;
    QVariantList topItems() const;

    int expensesStatus() const { return m_expensesStatus; }
    QString expensesError() const { return m_expensesError; }
    QVariantList expenses() const;
    QString expensesTotalText() const;
    QString expensesCountText() const;
    bool adding() const { return m_adding; }

    // The tab shown: the analytics and the book are followed only while theirs is; the analytics
    // start again at "30days" each time their tab is shown.
    Q_INVOKABLE void showTab(int tab);
    // One of "today", "7days", "30days", "month"; anything else is ignored.
    Q_INVOKABLE void selectPeriod(const QString& period);
    // "Добавить": ignored unless the amount is a number above zero (a comma or a point), while an
    // addition runs, or without a signed-in company. Answers expenseAdded(); a failed write keeps the
    // dialog without a message.
    Q_INVOKABLE void addExpense(const QString& amountText, const QString& comment);
    // The question of the removal confirmation for that row.
    Q_INVOKABLE QString removeQuestion(const QString& expenseId) const;
    // A confirmed removal: the row leaves the list at once.
    Q_INVOKABLE void removeExpense(const QString& expenseId);
    // A confirmed deletion of the employee: the profile closes and the deletion runs on its own.
    Q_INVOKABLE void deleteEmployee();
    // The profile closed: it lets go of everything it follows.
    Q_INVOKABLE void release();

signals:
    void changed();
    void expenseAdded();
    void closeRequested();

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void followActivity();
    void followExpenses();
    QString who() const;

    Employee m_employee;
    std::vector<vx::Subscription> m_subscriptions;
    vx::Subscription m_activitySubscription;
    vx::Subscription m_expensesSubscription;
    std::optional<QList<Role>> m_roles;
    vx::AsyncValue<QList<Warehouse>> m_warehouses = vx::AsyncValue<QList<Warehouse>>::loading();
    PriceFormatter m_money;
    int m_tab = InfoTab;
    QString m_period = QStringLiteral("30days");
    int m_activityStatus = Loading;
    QString m_activityError;
    QVariantMap m_activity;
    int m_expensesStatus = Loading;
    QString m_expensesError;
    QList<QVariantMap> m_expenses;
    QSet<QString> m_removed;  // left the list before the book was read again
    bool m_adding = false;
};

}  // namespace velkaro::employees
