#pragma once

// The warehouse selection screen of "/select-warehouse": the company pill, the three-page
// introduction, the warehouses by group with their menus, the empty state, and the actions that
// change the warehouse structure (create, rename, move and take out of a group, rename a group).
// Changing the structure needs the owner or the settings permission; the backend checks the same.

#include "app/screen_controller.h"
#include "screens/warehouses/create_warehouse_form.h"
#include "data/power_sync_db.h"
#include "models/warehouse.h"
#include "models/warehouse_group.h"
#include "state/provider.h"

#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

namespace velkaro {

class WarehouseRepository;


namespace warehouses {

class SelectWarehouseController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString companyTitle READ companyTitle NOTIFY changed)
    Q_PROPERTY(QString employeeName READ employeeName NOTIFY changed)
    Q_PROPERTY(bool showStaff READ showStaff NOTIFY changed)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY changed)
    Q_PROPERTY(bool onboardingVisible READ onboardingVisible NOTIFY onboardingChanged)
    Q_PROPERTY(int onboardingPage READ onboardingPage NOTIFY onboardingChanged)
    Q_PROPERTY(QVariantList onboardingSteps READ onboardingSteps CONSTANT)
    Q_PROPERTY(int listStatus READ listStatus NOTIFY changed)
    Q_PROPERTY(QString listError READ listError NOTIFY changed)
    Q_PROPERTY(bool showEmpty READ showEmpty NOTIFY changed)
    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
    Q_PROPERTY(QVariantList groups READ groupList NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(velkaro::warehouses::CreateWarehouseForm* createForm READ createForm CONSTANT)
public:
    enum Status { Loading = 0, Ready = 1, Failed = 2 };
    Q_ENUM(Status)

    static inline const QString kDashboard = QStringLiteral("/dashboard");
    static inline const QString kNoRights = QStringLiteral("Недостаточно прав для изменения складов");

    explicit SelectWarehouseController(QObject* parent = nullptr);
    ~SelectWarehouseController() override;

    QString companyTitle() const { return m_companyTitle; }
    QString employeeName() const { return m_employeeName; }
    bool showStaff() const { return m_showStaff; }
    bool canEdit() const { return m_canEdit; }
    bool onboardingVisible() const { return m_onboardingVisible; }
    int onboardingPage() const { return m_onboardingPage; }
    QVariantList onboardingSteps() const;
    int listStatus() const { return m_listStatus; }
    QString listError() const { return m_listError; }
    bool showEmpty() const { return m_showEmpty; }
    QVariantList sections() const { return m_sections; }
    QVariantList groupList() const;
    bool busy() const { return m_busy; }
    CreateWarehouseForm* createForm() { return &m_form; }

    Q_INVOKABLE void setOnboardingPage(int page);
    Q_INVOKABLE void dismissOnboarding();
    Q_INVOKABLE void selectWarehouse(const QString& warehouseId);
    Q_INVOKABLE void back();

    // Dialog actions. Each ends with closeDialog(kind) when its dialog should close; failures show
    // their own message.
    Q_INVOKABLE void openCreateWarehouse();
    Q_INVOKABLE void submitCreateWarehouse();
    // `reopen`: the group dialog opened from the warehouse dialog's "Создать группу".
    Q_INVOKABLE void submitCreateGroup(const QString& name, bool reopen);
    Q_INVOKABLE void cancelCreateGroup(bool reopen);
    Q_INVOKABLE void submitRenameWarehouse(const QString& warehouseId, const QString& currentName,
                                           const QString& text);
    // The groups offered by the move dialog: {id, name} rows of the list as it stands now.
    Q_INVOKABLE QVariantList moveChoices() const { return groupList(); }
    Q_INVOKABLE void submitMoveWarehouse(const QString& warehouseId, const QString& warehouseName,
                                         const QString& currentGroupId, const QString& groupId);
    Q_INVOKABLE void removeFromGroup(const QString& warehouseId, const QString& warehouseName);
    Q_INVOKABLE void submitRenameGroup(const QString& groupId, const QString& currentName,
                                       const QString& text);
    // The staff dialog; opened only for a session with the employees permission.
    Q_INVOKABLE void openStaff();

signals:
    void changed();
    void onboardingChanged();
    // The view closes the dialog of this kind: "create", "group", "groupReopen", "rename", "move",
    // "renameGroup"; or opens one.
    void closeDialog(const QString& kind);
    void openDialog(const QString& kind);
    void staffRequested();

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void rebuild();
    bool mayEdit();
    void createWarehouse();
    void createGroup(QString name, bool reopen);
    void groupCreated(std::optional<WarehouseGroup> group, QString name, bool reopen);
    void showFailure(const QString& reason);
    // One change of the structure: the write, then the dialog closed (when named), the lists re-read
    // and the message; a failure shows its error.
    struct StructureEdit {
        QString dialog;
        QString message;
        bool warehouses = true;
        bool groups = true;
    };
    void runEdit(std::function<QCoro::Task<>(WarehouseRepository&)> write, StructureEdit edit);
    void refreshLists(bool warehouses, bool groups);

    std::vector<vx::Subscription> m_subscriptions;
    CreateWarehouseForm m_form;

    QString m_companyTitle, m_employeeName;
    bool m_showStaff = false;
    bool m_canEdit = false;
    bool m_onboardingVisible = true;
    int m_onboardingPage = 0;
    int m_listStatus = Loading;
    QString m_listError;
    bool m_showEmpty = false;
    QVariantList m_sections;
    QList<WarehouseGroup> m_groups;
    bool m_busy = false;
};

}  // namespace warehouses
}  // namespace velkaro
