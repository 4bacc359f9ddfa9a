/*
 * Runs the warehouse selection screen: it builds the grouped cards and carries out the edits to
 * warehouses and groups. rebuild derives the displayed state from the session, the local
 * warehouses and the groups, and runs again when one of them changes. An edit checks the busy flag
 * and the right to edit, runs its write as a task, and in the callback releases the flag, closes
 * the dialog and invalidates the affected providers, which feeds the result back through rebuild.
 * Creating a warehouse has its own busy flag in the form; the group and structure edits share
 * m_busy.
 */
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
#include <QVariantMap>

#include <exception>
#include <memory>

namespace velkaro {

namespace {

Q_LOGGING_CATEGORY(lcWarehouses, "velkaro.warehouses")

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The writes take what they need as arguments and hand their outcome to the screen's runner.

template <class T>
struct Outcome {
    // Stays at its default when failure is set. It may also be empty without a failure, which
    // groupCreated takes as nothing created.
    T value{};
    std::optional<QString> failure;  // the error's text when the write threw
};

QCoro::Task<std::optional<Warehouse>> storeWarehouse(std::shared_ptr<WarehouseRepository> repository,
                                                     QString companyId, QString name,
                                                     std::optional<QString> address, std::optional<double> latitude,
                                                     std::optional<double> longitude, std::optional<QString> floor,
                                                     std::optional<QString> groupId) {
    // The parameters, the shared repository pointer among them, live in this coroutine's frame, so
    // they last until the write has ended.
    co_return co_await repository->createWarehouse(companyId, name, address, latitude, longitude, floor, groupId);
}

// Awaits a refresh that the caller has already obtained. A failure is only logged, because the
// warehouse is stored by then and the creation should not look failed.
QCoro::Task<> refreshSessionWarehouses(QCoro::Task<> refresh) {
    try {
        co_await refresh;
    } catch (const std::exception& e) {
        qCWarning(lcWarehouses).noquote() << "Failed to refresh warehouses: " << e.what();
    }
}

QCoro::Task<Outcome<std::optional<WarehouseGroup>>> storeGroup(std::shared_ptr<WarehouseRepository> repository,
                                                               QString companyId, QString name) {
    Outcome<std::optional<WarehouseGroup>> out;
    try {
        out.value = co_await repository->createWarehouseGroup(companyId, name);
    } catch (const std::exception& e) {
        out.failure = errorText(e);
    }
    co_return out;
}

// Gives nullopt on success and the error's text otherwise. The function object is held in this
// frame, so the strings its lambda captured stay alive until the write ends, even if the
// repository's task refers to them.
QCoro::Task<std::optional<QString>> structureWrite(std::shared_ptr<WarehouseRepository> repository,
                                                   std::function<QCoro::Task<>(WarehouseRepository&)> write) {
    try {
        co_await write(*repository);
    } catch (const std::exception& e) {
        co_return errorText(e);
    }
    co_return std::nullopt;
}

}  // namespace

namespace warehouses {

// Swaps the create dialog for the group dialog under the name "groupReopen". The reopen flag of
// the group methods stands for the same path: it closes that name and opens "create" again.
SelectWarehouseController::SelectWarehouseController(QObject* parent) : ScreenController(parent) {
    connect(&m_form, &CreateWarehouseForm::createGroupRequested, this, [this] {
        emit closeDialog(QStringLiteral("create"));
        emit openDialog(QStringLiteral("groupReopen"));
    });
}

SelectWarehouseController::~SelectWarehouseController() = default;

void SelectWarehouseController::attached(vx::ProviderContainer* container) {
    // A repeated attachment starts from no listeners, so one change does not trigger several
    // rebuilds.
    m_subscriptions.clear();
    try {
        const auto again = [this](const auto&) { rebuild(); };
        m_subscriptions.push_back(container->listen(authProvider, again));
        m_subscriptions.push_back(container->listen(_localWarehousesProvider, again));
        m_subscriptions.push_back(container->listen(_warehouseGroupsProvider, again));
    } catch (const std::exception& e) {
        qCWarning(lcWarehouses).noquote() << "The warehouse screen has no session: " << e.what();
        // Listeners registered before the throw are dropped together with the container. After
        // that rebuild, selectWarehouse, back and mayEdit stop at their null check.
        m_subscriptions.clear();
        m_container = nullptr;
        return;
    }
    rebuild();
}

// The three steps match the page range 0 to 2 in setOnboardingPage; a step added here needs that
// bound raised as well.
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

// Computes everything afresh from the providers, whichever of the three changed, so no partial
// update has to be kept consistent.
void SelectWarehouseController::rebuild() {
    if (!m_container) return;
    const AuthState auth = m_container->read(authProvider);
    m_companyTitle = auth.currentCompany ? auth.currentCompany->title() : QStringLiteral("Компания");
    m_employeeName = auth.currentEmployee ? auth.currentEmployee->name() : QString();
    m_showStaff = auth.hasPermission(QStringLiteral("employees"));
    // mayEdit relies on this flag for the edits, so a change of rights in the session takes effect
    // with the next rebuild.
    m_canEdit = auth.hasPermission(QStringLiteral("settings"));

    using Groups = vx::AsyncValue<QList<WarehouseGroup>>;
    const Groups groups = m_container->read(_warehouseGroupsProvider);
    const auto local = m_container->read(_localWarehousesProvider);
    // Emptied before the state is examined, so cards appear only in the Ready branch and an old
    // error text does not linger.
    m_sections.clear();
    m_showEmpty = false;
    m_listError.clear();
    // The error is tested before the value, so a failed reload shows as Failed even if an older
    // value is still at hand.
    if (groups.hasError()) {
        m_listStatus = Failed;
        m_listError = QStringLiteral("Ошибка: ") + groups.errorMessage();
        // An error drops the known groups, whereas the loading branch below leaves m_groups as it
        // was, and the form keeps its choices meanwhile.
        m_groups.clear();
    } else if (!groups.hasValue()) {
        m_listStatus = Loading;
    } else {
        m_listStatus = Ready;
        m_groups = groups.value();
        const QList<GroupSection> sections =
            buildSections(shownWarehouses(local, auth.availableWarehouses), m_groups);
        // In the empty state m_sections stays empty and the view has only the flag to go by.
        m_showEmpty = showsEmptyState(sections, m_groups);
        if (!m_showEmpty) {
            for (const GroupSection& s : sections) {
                QVariantList cards;
                for (const Warehouse& w : s.warehouses) {
                    // A missing address or group becomes an empty string for the view, and
                    // hasAddress and inGroup are derived from that string.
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
                // The id and the title decide the heading. Both present give a group header, a
                // title alone gives a plain heading, and neither gives none. A group "Север"
                // without warehouses becomes title "СЕВЕР", count 0, hasHeader true and emptyNote
                // true.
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
    // Passed on in every state, so the form's drop-down can show loading or failure too, and
    // before changed so that both views agree.
    m_form.setGroups(m_groups, m_listStatus == Loading, m_listStatus == Failed);
    emit changed();
}

void SelectWarehouseController::setOnboardingPage(int page) {
    // Values outside the range are clamped: 5 becomes 2 and -1 becomes 0. A swipe past the end
    // therefore emits nothing when the last page is already shown.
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
                    // Navigation waits for the answer, so the dashboard is not opened before the
                    // session has accepted the warehouse.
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

// Serves as the null check for the edits as well, so it has to pass before they use m_container.
// It shows a message on refusal, which is why callers test it last, after the cases that need no
// write.
bool SelectWarehouseController::mayEdit() {
    if (!m_container) return false;
    if (m_canEdit) return true;
    showErrorSnackBar(m_container, kNoRights);
    return false;
}

// Expects a container. Sections are built from both lists, so an edit that changes membership
// passes true for both.
void SelectWarehouseController::refreshLists(bool warehouses, bool groups) {
    if (groups) m_container->invalidate(_warehouseGroupsProvider);
    if (warehouses) m_container->invalidate(_localWarehousesProvider);
}

void SelectWarehouseController::openCreateWarehouse() {
    if (!mayEdit()) return;
    // Only this opening clears the form. The return from the group dialog emits openDialog
    // directly, which is how the typed fields survive.
    m_form.reset();
    emit openDialog(QStringLiteral("create"));
}

void SelectWarehouseController::submitCreateWarehouse() {
    // Repeats the form's canCreate rule, so a call that does not come from the button is held to
    // it too.
    if (m_form.busy() || !m_form.locationPicked() || !mayEdit()) return;
    createWarehouse();
}

void SelectWarehouseController::createWarehouse() {
    const QString name = m_form.name().trimmed();
    // A name of spaces only ends here without a message. The form is not busy yet, so there is
    // nothing to undo.
    if (name.isEmpty()) return;
    const AuthState auth = m_container->read(authProvider);
    if (!auth.currentCompany) return;
    const QString addressText = m_form.address().trimmed();
    const QString floorText = m_form.floor().trimmed();
    // Set after the early returns above; set sooner, it would leave the form locked when one of
    // them is taken.
    m_form.setBusy(true);
    tasks().run(storeWarehouse(m_container->read(warehouseRepositoryProvider), auth.currentCompany->id(), name,
                               json::nonEmpty(addressText), m_form.latitudeValue(), m_form.longitudeValue(),
                               json::nonEmpty(floorText), m_form.groupId()),
                [this](std::optional<Warehouse> created) {
                    // Released before the result is looked at. If nothing was created, the dialog
                    // stays open with its fields and can be submitted again.
                    m_form.setBusy(false);
                    if (!created) return;
                    emit closeDialog(QStringLiteral("create"));
                    refreshLists(true, true);
                    // Covers the part that runs before the coroutine takes over, such as looking
                    // up the notifier. Errors raised while awaiting are caught in
                    // refreshSessionWarehouses.
                    try {
                        tasks().run(refreshSessionWarehouses(m_container->notifier(authProvider)->refreshWarehouses()));
                    } catch (const std::exception& e) {
                        qCWarning(lcWarehouses).noquote() << "Failed to refresh warehouses: " << e.what();
                    }
                });
}

void SelectWarehouseController::submitCreateGroup(const QString& name, bool reopen) {
    // m_busy is shared with runEdit, so a group cannot be created while a rename or a move is
    // still being written.
    if (m_busy || !mayEdit()) return;
    createGroup(name.trimmed(), reopen);
}

void SelectWarehouseController::cancelCreateGroup(bool reopen) {
    emit closeDialog(reopen ? QStringLiteral("groupReopen") : QStringLiteral("group"));
    if (reopen) emit openDialog(QStringLiteral("create"));
}

void SelectWarehouseController::createGroup(QString name, bool reopen) {
    if (name.isEmpty()) return;
    const AuthState auth = m_container->read(authProvider);
    if (!auth.currentCompany) return;
    // From here each way out has to release the flag: showFailure does it on errors and
    // groupCreated on completion.
    m_busy = true;
    emit changed();
    std::shared_ptr<WarehouseRepository> repository;
    // Reading the provider can throw before any task exists, so no callback would come to release
    // m_busy.
    try {
        repository = m_container->read(warehouseRepositoryProvider);
    } catch (const std::exception& e) {
        showFailure(errorText(e));
        return;
    }
    tasks().run(storeGroup(repository, auth.currentCompany->id(), name),
                [this, name, reopen](Outcome<std::optional<WarehouseGroup>> outcome) {
                    if (outcome.failure)
                        showFailure(*outcome.failure);
                    else
                        groupCreated(outcome.value, name, reopen);
                });
}

void SelectWarehouseController::groupCreated(std::optional<WarehouseGroup> group, QString name, bool reopen) {
    m_busy = false;
    emit changed();
    // No group and no failure: the flag is released and the dialog stays open, without a message.
    if (!group) return;
    emit closeDialog(reopen ? QStringLiteral("groupReopen") : QStringLiteral("group"));
    refreshLists(false, true);
    SnackBarOptions options;
    if (reopen) options.duration = std::chrono::milliseconds(2000);
    showInfoSnackBar(*m_container, QStringLiteral("Группа ") + quoted(name) + QStringLiteral(" создана"), options);
    if (reopen) {
        // Chosen before the dialog opens. The invalidated list may not hold the group yet, but the
        // form keeps the id, and the row is found once rebuild passes the new list on.
        m_form.selectGroup(group->id());
        emit openDialog(QStringLiteral("create"));
    }
}

// The common end of failed group and structure writes. It emits no closeDialog, so the typed text
// remains for another try.
void SelectWarehouseController::showFailure(const QString& reason) {
    m_busy = false;
    emit changed();
    showErrorSnackBar(m_container, QStringLiteral("Ошибка: ") + reason);
}

void SelectWarehouseController::submitRenameWarehouse(const QString& warehouseId, const QString& currentName,
                                                      const QString& text) {
    const QString name = text.trimmed();
    // Nothing to write, so the dialog just closes, and a user without rights sees no refusal. With
    // the current name "Склад 1", the text " Склад 1 " trims to the same name and ends here.
    if (name.isEmpty() || name == currentName) {
        emit closeDialog(QStringLiteral("rename"));
        return;
    }
    if (m_busy || !mayEdit()) return;
    auto write = [warehouseId, name](WarehouseRepository& repository) {
        return repository.renameWarehouse(warehouseId, name);
    };
    // The two flags choose the lists to read again. A new warehouse name does not touch the
    // groups.
    runEdit(write, StructureEdit{QStringLiteral("rename"), QStringLiteral("Склад переименован в ") + quoted(name),
                                 true, false});
}

// The shared path of the rename, move and removal edits. The caller must already have checked
// m_busy and mayEdit, since neither is tested here and the container is used directly.
void SelectWarehouseController::runEdit(std::function<QCoro::Task<>(WarehouseRepository&)> write,
                                        StructureEdit edit) {
    m_busy = true;
    emit changed();
    std::shared_ptr<WarehouseRepository> repository;
    try {
        repository = m_container->read(warehouseRepositoryProvider);
    } catch (const std::exception& e) {
        showFailure(errorText(e));
        return;
    }
    // The function moves into the coroutine, while edit is copied into the callback, because this
    // method returns before the write is done.
    tasks().run(structureWrite(repository, std::move(write)), [this, edit](std::optional<QString> failure) {
        if (failure) {
            showFailure(*failure);
            return;
        }
        // The flag is released before the dialog closes and the lists reload, so the view is
        // usable again by the time they change.
        m_busy = false;
        emit changed();
        // An edit started without a dialog, such as removeFromGroup, leaves the name empty and has
        // nothing to close.
        if (!edit.dialog.isEmpty()) emit closeDialog(edit.dialog);
        refreshLists(edit.warehouses, edit.groups);
        showInfoSnackBar(*m_container, edit.message);
    });
}

void SelectWarehouseController::submitMoveWarehouse(const QString& warehouseId, const QString& warehouseName,
                                                    const QString& currentGroupId, const QString& groupId) {
    Q_UNUSED(warehouseName)
    if (groupId == currentGroupId || groupId.isEmpty()) {
        emit closeDialog(QStringLiteral("move"));
        return;
    }
    if (m_busy || !mayEdit()) return;
    // Looked up for the message only; the write itself goes by the id.
    QString groupName;
    for (const WarehouseGroup& g : m_groups)
        if (g.id() == groupId) groupName = g.name();
    const AuthState auth = m_container->read(authProvider);
    // Returns before runEdit sets m_busy, so a session without a company does not block later
    // edits.
    if (!auth.currentCompany) return;
    const QString companyId = auth.currentCompany->id();
    const std::optional<QString> target = groupId;
    auto write = [warehouseId, target, companyId](WarehouseRepository& repository) {
        return repository.updateWarehouseGroup(warehouseId, target, companyId);
    };
    runEdit(write, StructureEdit{QStringLiteral("move"), QStringLiteral("Склад перемещён в ") + quoted(groupName),
                                 true, true});
}

// Runs straight from the card, so there is no dialog name to pass. The warehouse name serves only
// the message.
void SelectWarehouseController::removeFromGroup(const QString& warehouseId, const QString& warehouseName) {
    if (m_busy || !mayEdit()) return;
    auto write = [warehouseId](WarehouseRepository& repository) {
        return repository.removeWarehouseFromGroup(warehouseId);
    };
    runEdit(write, StructureEdit{QString(),
                                 QStringLiteral("Склад ") + quoted(warehouseName) + QStringLiteral(" убран из группы"),
                                 true, true});
}

void SelectWarehouseController::submitRenameGroup(const QString& groupId, const QString& currentName,
                                                  const QString& text) {
    const QString name = text.trimmed();
    if (name.isEmpty() || name == currentName) {
        emit closeDialog(QStringLiteral("renameGroup"));
        return;
    }
    if (m_busy || !mayEdit()) return;
    auto write = [groupId, name](WarehouseRepository& repository) {
        return repository.renameWarehouseGroup(groupId, name);
    };
    // Only the groups are read again: the cards carry a group's id and not its name, and the
    // section title comes from the group list.
    runEdit(write, StructureEdit{QStringLiteral("renameGroup"), QStringLiteral("Группа переименована в ") + quoted(name),
                                 false, true});
}

void SelectWarehouseController::openStaff() {
    // Without the permission the call is ignored silently, unlike mayEdit, which tells the user.
    if (m_showStaff) emit staffRequested();
}

}  // namespace warehouses
}  // namespace velkaro
