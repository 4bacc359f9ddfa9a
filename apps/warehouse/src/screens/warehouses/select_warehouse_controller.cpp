#include "screens/warehouses/select_warehouse_controller.h"

#include "common/error_text.h"
#include "models/record_json.h"
#include "providers/auth_provider.h"
#include "providers/warehouse_repository_provider.h"
#include "providers/warehouses_provider.h"
#include "routing/app_router_provider.h"
#include "utils/snack_bar.h"
#include "screens/warehouses/warehouse_sections.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QVariantMap>

#include <exception>
#include <memory>

namespace velkaro {

namespace {

Q_LOGGING_CATEGORY(lcWarehouses, "velkaro.warehouses")

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

}  // namespace

namespace warehouses {

SelectWarehouseController::SelectWarehouseController(QObject* parent) : ScreenController(parent) {
    connect(&m_form, &CreateWarehouseForm::createGroupRequested, this, [this] {
        emit closeDialog(QStringLiteral("create"));
        emit openDialog(QStringLiteral("groupReopen"));
    });
}

SelectWarehouseController::~SelectWarehouseController() = default;

void SelectWarehouseController::attached(vx::ProviderContainer* container) {
    m_subscriptions.clear();
    try {
        const auto again = [this](const auto&) { rebuild(); };
        m_subscriptions.push_back(container->listen(authProvider, again));
        m_subscriptions.push_back(container->listen(_localWarehousesProvider, again));
        m_subscriptions.push_back(container->listen(_warehouseGroupsProvider, again));
    } catch (const std::exception& e) {
        qCWarning(lcWarehouses).noquote() << "The warehouse screen has no session: " << e.what();
        m_subscriptions.clear();
        m_container = nullptr;
        return;
    }
    rebuild();
}

QVariantList SelectWarehouseController::onboardingSteps() const {
    const auto step = [](const char* icon, const QString& title, const QString& text, const char* accent) {
        return QVariantMap{{QStringLiteral("icon"), QString::fromLatin1(icon)},
                           {QStringLiteral("title"), title},
                           {QStringLiteral("text"), text},
                           {QStringLiteral("accent"), QString::fromLatin1(accent)}};
    };
    return {
        step("folder", QStringLiteral("Группа складов"),
             QStringLiteral("Группа — это изолированная единица.\nУ каждой группы свой учёт, аналитика\nи "
                            "движение товаров."),
             "#7C5CE0"),
        step(
            "store", QStringLiteral("Склады"),
            QStringLiteral("Склад — физическая точка хранения.\nСклады создаются внутри группы.\nПеремещайте "
                           "товары между ними."),
            "#4F46E5"),
        step("people", QStringLiteral("Сотрудники и Роли"),
             QStringLiteral(
                 "Добавьте сотрудников с ключами входа.\nРоли ограничивают доступ: кто видит\nпродажи, "
                 "аналитику, настройки."),
             "#2196F3")};
}

QVariantList SelectWarehouseController::groupList() const {
    QVariantList out;
    for (const WarehouseGroup& g : m_groups)
        out << QVariantMap{{QStringLiteral("id"), g.id()}, {QStringLiteral("name"), g.name()}};
    return out;
}

void SelectWarehouseController::rebuild() {
    if (!m_container) return;
    const AuthState auth = m_container->read(authProvider);
    m_companyTitle = auth.currentCompany ? auth.currentCompany->title() : QStringLiteral("Компания");
    m_employeeName = auth.currentEmployee ? auth.currentEmployee->name() : QString();
    m_showStaff = auth.hasPermission(QStringLiteral("employees"));
    m_canEdit = auth.hasPermission(QStringLiteral("settings"));

    using Groups = vx::AsyncValue<QList<WarehouseGroup>>;
    const Groups groups = m_container->read(_warehouseGroupsProvider);
    const auto local = m_container->read(_localWarehousesProvider);
    m_sections.clear();
    m_showEmpty = false;
    m_listError.clear();
    if (groups.hasError()) {
        m_listStatus = Failed;
        m_listError = QStringLiteral("Ошибка: ") + groups.errorMessage();
        m_groups.clear();
    } else if (!groups.hasValue()) {
        m_listStatus = Loading;
    } else {
        m_listStatus = Ready;
        m_groups = groups.value();
        const QList<GroupSection> sections =
            buildSections(shownWarehouses(local, auth.availableWarehouses), m_groups);
        m_showEmpty = showsEmptyState(sections, m_groups);
        if (!m_showEmpty) {
            for (const GroupSection& s : sections) {
                QVariantList cards;
                for (const Warehouse& w : s.warehouses) {
                    const QString address = w.address().value_or(QString());
                    const QString groupId = w.groupId().value_or(QString());
                    cards << QVariantMap{{QStringLiteral("id"), w.id()},
                                         {QStringLiteral("name"), w.name()},
                                         {QStringLiteral("address"), address},
                                         {QStringLiteral("hasAddress"), !address.isEmpty()},
                                         {QStringLiteral("groupId"), groupId},
                                         {QStringLiteral("inGroup"), !groupId.isEmpty()}};
                }
                const QString title = s.title.value_or(QString());
                m_sections << QVariantMap{
                    {QStringLiteral("groupId"), s.groupId.value_or(QString())},
                    {QStringLiteral("name"), title},
                    {QStringLiteral("title"), title.toUpper()},
                    {QStringLiteral("hasHeader"), s.groupId.has_value() && s.title.has_value()},
                    {QStringLiteral("plainTitle"), !s.groupId && s.title.has_value()},
                    {QStringLiteral("count"), int(s.warehouses.size())},
                    {QStringLiteral("emptyNote"), s.groupId.has_value() && s.warehouses.isEmpty()},
                    {QStringLiteral("warehouses"), cards}};
            }
        }
    }
    m_form.setGroups(m_groups, m_listStatus == Loading, m_listStatus == Failed);
    emit changed();
}

void SelectWarehouseController::setOnboardingPage(int page) {
    page = qBound(0, page, 2);
    if (page == m_onboardingPage) return;
    m_onboardingPage = page;
    emit onboardingChanged();
}

void SelectWarehouseController::dismissOnboarding() {
    if (!m_onboardingVisible) return;
    m_onboardingVisible = false;
    emit onboardingChanged();
}

void SelectWarehouseController::selectWarehouse(const QString& warehouseId) {
    if (!m_container) return;
    // A card listed from the local database that the session does not know yet makes the session
    // read its list again; still unknown, the user is told instead of nothing happening.
    tasks().run(m_container->notifier(authProvider)->selectListedWarehouse(warehouseId),
                [this](bool selected) {
                    if (selected)
                        navigate(kDashboard);
                    else
                        showErrorSnackBar(m_container, AuthNotifier::kUnknownWarehouse);
                });
}

void SelectWarehouseController::back() {
    if (!m_container) return;
    // Not awaited: once the employee is gone the route guard leads to sign-in.
    tasks().run(m_container->notifier(authProvider)->logoutEmployee());
    navigate(QStringLiteral("/"));
}

bool SelectWarehouseController::mayEdit() {
    if (!m_container) return false;
    if (m_canEdit) return true;
    showErrorSnackBar(m_container, kNoRights);
    return false;
}

void SelectWarehouseController::start(QCoro::Task<> task) {
    m_action.emplace(std::move(task));
}

QCoro::Task<> SelectWarehouseController::lastAction() {
    if (m_action) co_await *m_action;
}

void SelectWarehouseController::refreshLists(bool warehouses, bool groups) {
    if (groups) m_container->invalidate(_warehouseGroupsProvider);
    if (warehouses) m_container->invalidate(_localWarehousesProvider);
}

void SelectWarehouseController::openCreateWarehouse() {
    if (!mayEdit()) return;
    m_form.reset();
    emit openDialog(QStringLiteral("create"));
}

void SelectWarehouseController::submitCreateWarehouse() {
    if (m_form.busy() || !m_form.locationPicked() || !mayEdit()) return;
    start(createWarehouseTask());
}

QCoro::Task<> SelectWarehouseController::createWarehouseTask() {
    const QString name = m_form.name().trimmed();
    if (name.isEmpty()) co_return;
    const AuthState auth = m_container->read(authProvider);
    if (!auth.currentCompany) co_return;
    // Named values only in the awaited call: temporaries there do not survive this compiler.
    const QString companyId = auth.currentCompany->id();
    const QString addressText = m_form.address().trimmed();
    const QString floorText = m_form.floor().trimmed();
    const std::optional<QString> address = json::nonEmpty(addressText);
    const std::optional<QString> floor = json::nonEmpty(floorText);
    const std::optional<double> latitude = m_form.latitudeValue();
    const std::optional<double> longitude = m_form.longitudeValue();
    const std::optional<QString> groupId = m_form.groupId();
    QPointer<SelectWarehouseController> self(this);
    vx::ProviderContainer* container = m_container;
    const std::shared_ptr<WarehouseRepository> repository = container->read(warehouseRepositoryProvider);
    m_form.setBusy(true);
    const std::optional<Warehouse> created =
        co_await repository->createWarehouse(companyId, name, address, latitude, longitude, floor, groupId);
    if (!self) co_return;
    m_form.setBusy(false);
    if (!created) co_return;
    emit closeDialog(QStringLiteral("create"));
    refreshLists(true, true);
    try {
        AuthNotifier* notifier = container->notifier(authProvider);
        co_await notifier->refreshWarehouses();
    } catch (const std::exception& e) {
        qCWarning(lcWarehouses).noquote() << "Failed to refresh warehouses: " << e.what();
    }
}

void SelectWarehouseController::submitCreateGroup(const QString& name, bool reopen) {
    if (m_busy || !mayEdit()) return;
    start(createGroupTask(name.trimmed(), reopen));
}

void SelectWarehouseController::cancelCreateGroup(bool reopen) {
    emit closeDialog(reopen ? QStringLiteral("groupReopen") : QStringLiteral("group"));
    if (reopen) emit openDialog(QStringLiteral("create"));
}

QCoro::Task<> SelectWarehouseController::createGroupTask(QString name, bool reopen) {
    if (name.isEmpty()) co_return;
    const AuthState auth = m_container->read(authProvider);
    if (!auth.currentCompany) co_return;
    QPointer<SelectWarehouseController> self(this);
    vx::ProviderContainer* container = m_container;
    const QString kind = reopen ? QStringLiteral("groupReopen") : QStringLiteral("group");
    m_busy = true;
    emit changed();
    try {
        const std::shared_ptr<WarehouseRepository> repository = container->read(warehouseRepositoryProvider);
        const QString companyId = auth.currentCompany->id();
        const std::optional<WarehouseGroup> group =
            co_await repository->createWarehouseGroup(companyId, name);
        if (!self) co_return;
        m_busy = false;
        emit changed();
        if (!group) co_return;
        emit closeDialog(kind);
        refreshLists(false, true);
        SnackBarOptions options;
        if (reopen) options.duration = std::chrono::milliseconds(2000);
        showInfoSnackBar(*container, QStringLiteral("Группа ") + quoted(name) + QStringLiteral(" создана"),
                         options);
        if (reopen) {
            m_form.selectGroup(group->id());
            emit openDialog(QStringLiteral("create"));
        }
    } catch (const std::exception& e) {
        if (!self) co_return;
        m_busy = false;
        emit changed();
        showErrorSnackBar(m_container, QStringLiteral("Ошибка: ") + errorText(e));
    }
}

void SelectWarehouseController::submitRenameWarehouse(const QString& warehouseId, const QString& currentName,
                                                      const QString& text) {
    const QString name = text.trimmed();
    if (name.isEmpty() || name == currentName) {
        emit closeDialog(QStringLiteral("rename"));
        return;
    }
    if (m_busy || !mayEdit()) return;
    start(renameWarehouseTask(warehouseId, name));
}

QCoro::Task<> SelectWarehouseController::renameWarehouseTask(QString warehouseId, QString name) {
    auto write = [warehouseId, name](WarehouseRepository& repository) {
        return repository.renameWarehouse(warehouseId, name);
    };
    StructureEdit edit{QStringLiteral("rename"), QStringLiteral("Склад переименован в ") + quoted(name), true,
                       false};
    co_await editTask(write, edit);
}

QCoro::Task<> SelectWarehouseController::editTask(std::function<QCoro::Task<>(WarehouseRepository&)> write,
                                                  StructureEdit edit) {
    QPointer<SelectWarehouseController> self(this);
    vx::ProviderContainer* container = m_container;
    m_busy = true;
    emit changed();
    try {
        const std::shared_ptr<WarehouseRepository> repository = container->read(warehouseRepositoryProvider);
        co_await write(*repository);
        if (!self) co_return;
        m_busy = false;
        emit changed();
        if (!edit.dialog.isEmpty()) emit closeDialog(edit.dialog);
        refreshLists(edit.warehouses, edit.groups);
        showInfoSnackBar(*container, edit.message);
    } catch (const std::exception& e) {
        if (!self) co_return;
        m_busy = false;
        emit changed();
        showErrorSnackBar(m_container, QStringLiteral("Ошибка: ") + errorText(e));
    }
}

void SelectWarehouseController::submitMoveWarehouse(const QString& warehouseId, const QString& warehouseName,
                                                    const QString& currentGroupId, const QString& groupId) {
    Q_UNUSED(warehouseName)
    if (groupId == currentGroupId || groupId.isEmpty()) {
        emit closeDialog(QStringLiteral("move"));
        return;
    }
    if (m_busy || !mayEdit()) return;
    QString groupName;
    for (const WarehouseGroup& g : m_groups)
        if (g.id() == groupId) groupName = g.name();
    start(moveWarehouseTask(warehouseId, groupId, groupName));
}

QCoro::Task<> SelectWarehouseController::moveWarehouseTask(QString warehouseId,
                                                           std::optional<QString> groupId,
                                                           QString groupName) {
    const AuthState auth = m_container->read(authProvider);
    if (!auth.currentCompany) co_return;
    const QString companyId = auth.currentCompany->id();
    auto write = [warehouseId, groupId, companyId](WarehouseRepository& repository) {
        return repository.updateWarehouseGroup(warehouseId, groupId, companyId);
    };
    StructureEdit edit{QStringLiteral("move"), QStringLiteral("Склад перемещён в ") + quoted(groupName), true,
                       true};
    co_await editTask(write, edit);
}

void SelectWarehouseController::removeFromGroup(const QString& warehouseId, const QString& warehouseName) {
    if (m_busy || !mayEdit()) return;
    start(removeFromGroupTask(warehouseId, warehouseName));
}

QCoro::Task<> SelectWarehouseController::removeFromGroupTask(QString warehouseId, QString warehouseName) {
    auto write = [warehouseId](WarehouseRepository& repository) {
        return repository.removeWarehouseFromGroup(warehouseId);
    };
    StructureEdit edit{QString(),
                       QStringLiteral("Склад ") + quoted(warehouseName) + QStringLiteral(" убран из группы"),
                       true, true};
    co_await editTask(write, edit);
}

void SelectWarehouseController::submitRenameGroup(const QString& groupId, const QString& currentName,
                                                  const QString& text) {
    const QString name = text.trimmed();
    if (name.isEmpty() || name == currentName) {
        emit closeDialog(QStringLiteral("renameGroup"));
        return;
    }
    if (m_busy || !mayEdit()) return;
    start(renameGroupTask(groupId, name));
}

QCoro::Task<> SelectWarehouseController::renameGroupTask(QString groupId, QString name) {
    auto write = [groupId, name](WarehouseRepository& repository) {
        return repository.renameWarehouseGroup(groupId, name);
    };
    StructureEdit edit{QStringLiteral("renameGroup"),
                       QStringLiteral("Группа переименована в ") + quoted(name), false, true};
    co_await editTask(write, edit);
}

void SelectWarehouseController::openStaff() {
    if (m_showStaff) emit staffRequested();
}

}  // namespace warehouses
}  // namespace velkaro
