/*
 * Keeps an editable copy of a role, checks it and writes it through the auth repository. The
 * setters change the copy and emit one shared changed signal, while a subscription keeps the known
 * state of the stored PIN up to date. save and confirmDelete run one at a time under the busy
 * flag; their completion handlers refresh the providers and then either emit finished or show the
 * error.
 */
#include "screens/common/role_form_controller.h"

#include "data/auth_repository.h"
#include "data/employee_repository.h"
#include "providers/auth_provider.h"
#include "providers/auth_repository_provider.h"
#include "providers/employee_provider.h"
#include "providers/staff_rights_provider.h"
#include "screens/common/staff_format.h"
#include "utils/snack_bar.h"

#include <qcorotask.h>

#include <QDateTime>
#include <QVariantMap>

namespace velkaro::staff {

RoleFormController::RoleFormController(vx::ProviderContainer* container, std::optional<Role> role,
                                       QObject* parent)
    : ScreenController(parent) {
    // The role goes in before the container, because watchPin does nothing while there is no role.
    setRole(std::move(role));
    attach(container);
}

RoleFormController::RoleFormController(QObject* parent) : ScreenController(parent) {}

void RoleFormController::setRole(std::optional<Role> role) {
    m_role = std::move(role);
    m_id.clear();
    m_name.clear();
    m_permissions.clear();
    if (m_role) {
        m_id = m_role->id();
        m_name = m_role->name();
        m_permissions = m_role->permissions();
    }
    // The previous role's subscription is dropped before a new one is made, so its result cannot
    // overwrite the PIN state of the role now being edited.
    m_subscriptions.clear();
    m_pinState = PinUnknown;
    if (m_container) watchPin(m_container);
    emit changed();
}

void RoleFormController::attached(vx::ProviderContainer* container) {
    watchPin(container);
}

// A new role has no stored PIN to look up, so its state stays PinUnknown, which pinStatus turns
// into an empty text.
void RoleFormController::watchPin(vx::ProviderContainer* container) {
    if (!m_role) return;
    // Set before listening, so that a result delivered during the listen call is not overwritten.
    m_pinState = PinChecking;
    m_subscriptions.push_back(container->listen(
        rolePinSetProvider(m_id),
        [this](const vx::AsyncValue<bool>& set) {
            // The error is tested first, and value() is read only once there is neither an error
            // nor loading.
            if (set.hasError())
                m_pinState = PinUnknown;
            else if (set.isLoading())
                m_pinState = PinChecking;
            else
                m_pinState = set.value() ? PinSet : PinNotSet;
            emit changed();
        },
        true));
}

RoleFormController::~RoleFormController() = default;

void RoleFormController::setName(const QString& name) {
    if (m_name == name) return;
    m_name = name;
    emit changed();
}

// Typing a PIN after choosing removal cancels the removal; a field holding only spaces does not,
// since save trims it to empty.
void RoleFormController::setPin(const QString& pin) {
    if (m_pin == pin) return;
    m_pin = pin;
    if (!pin.trimmed().isEmpty()) m_removePin = false;
    emit changed();
}

// The typed text is cleared as well, because save prefers a non-empty PIN over the removal mark.
void RoleFormController::removePin() {
    if (!canRemovePin()) return;
    m_removePin = true;
    m_pin.clear();
    emit changed();
}

void RoleFormController::setBusy(bool busy) {
    if (m_busy == busy) return;
    m_busy = busy;
    emit changed();
}

QString RoleFormController::pinStatus() const {
    // A pending removal hides the stored state, which is still PinSet until the save goes through.
    if (m_removePin) return QStringLiteral("PIN-код будет удалён при сохранении");
    switch (m_pinState) {
        case PinSet:
            return QStringLiteral("PIN-код задан. Введите новый, чтобы заменить его");
        case PinNotSet:
            return QStringLiteral("PIN-код не задан");
        case PinChecking:
            return QStringLiteral("Проверка PIN-кода…");
        case PinUnknown:
            break;
    }
    return isNew() ? QString() : QStringLiteral("Не удалось проверить PIN-код");
}

// Rows come from the full key list, not from the role. A key the role holds outside that list gets
// no row, yet stays in m_permissions until selectAll or clearAll replaces the list.
QVariantList RoleFormController::permissionRows() const {
    QVariantList rows;
    for (const QString& key : allPermissionKeys())
        rows << QVariantMap{{QStringLiteral("key"), key},
                            {QStringLiteral("label"), permissionLabel(key)},
                            {QStringLiteral("icon"), _permIcon(key)},
                            {QStringLiteral("checked"), m_permissions.contains(key)}};
    return rows;
}

void RoleFormController::generatePin() {
    // Going through setPin also cancels a pending removal.
    setPin(_generatePin());
}

void RoleFormController::setPermission(const QString& key, bool checked) {
    // The contains check keeps a key from being listed twice when it is ticked again.
    if (checked && !m_permissions.contains(key))
        m_permissions << key;
    else if (!checked)
        m_permissions.removeAll(key);
    emit changed();
}

void RoleFormController::selectAll() {
    m_permissions = allPermissionKeys();
    emit changed();
}

void RoleFormController::clearAll() {
    m_permissions.clear();
    emit changed();
}

// A write already running still completes and refreshes the providers; its handler then skips
// finished and the error message. Nothing here opens the form again.
void RoleFormController::dismiss() {
    m_open = false;
}

namespace {

// The role is written without the PIN; the PIN is set (or, empty, removed) through the backend's
// function. Gives the backend's error text, or none.
QCoro::Task<std::optional<QString>> writeRole(std::shared_ptr<AuthRepository> repository, Role role,
                                              std::optional<QString> pin) {
    // The role is stored first, so a new role's id exists before a PIN is set for it. If the PIN
    // step then fails, the role itself stays written and only the error is returned. Parameters
    // are taken by value because they must outlive the suspensions.
    const RoleWrite<Role> stored = co_await repository->upsertRole(role);
    if (!stored) co_return stored.error;
    if (pin) {
        const RoleWrite<bool> set = co_await repository->setRolePin(role.id(), *pin);
        if (!set) co_return set.error;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> removeRole(std::shared_ptr<AuthRepository> repository, QString id) {
    const RoleWrite<bool> removed = co_await repository->deleteRole(id);
    if (!removed) co_return removed.error;
    co_return std::nullopt;
}

}  // namespace

// Checks run from cheap to costly and each stops at the first failure: name, permissions, PIN,
// company, rights. Nothing is written and busy is not set until all have passed.
void RoleFormController::save() {
    if (!m_container || m_busy) return;
    const QString name = m_name.trimmed();
    if (name.isEmpty()) {
        showErrorSnackBar(m_container, QStringLiteral("Укажите название роли"));
        return;
    }
    if (m_permissions.isEmpty()) {
        showErrorSnackBar(m_container, QStringLiteral("Выберите хотя бы одно право доступа"));
        return;
    }
    // Spaces alone count as an empty field. When a PIN is required, an empty field passes only
    // with a confirmed stored PIN that is not marked for removal; PinChecking and PinUnknown are
    // refused like PinNotSet.
    const QString pin = m_pin.trimmed();
    // An empty field keeps a PIN the role has; where the form asks for one, a role without one needs one.
    if (m_pinRequired && pin.isEmpty() && (m_pinState != PinSet || m_removePin)) {
        showErrorSnackBar(m_container, QStringLiteral("Укажите PIN-код роли"));
        return;
    }
    const std::optional<Company> company = m_container->read(currentCompanyProvider);
    if (!company) return;
    const StaffRights rights = m_container->read(staffRightsProvider);
    // Both the new keys and those the role had when loaded must be held. Unticking a key the
    // session lacks therefore does not make such a role editable.
    if (!rights.holdsAll(m_permissions) || (m_role && !rights.holdsAll(m_role->permissions()))) {
        showErrorSnackBar(m_container, kNeedsFullAccess);
        return;
    }
    // The id is kept in m_id, so saving again after a failure writes the same new role instead of
    // creating a second one.
    if (m_id.isEmpty()) m_id = m_container->read(authRepositoryProvider)->newId();

    Role::Data d;
    d.id = m_id;
    d.companyId = company->id();
    d.name = name;
    d.permissions = m_permissions;
    // The system flag and creation time are carried over from the loaded role, since the form does
    // not edit them and the write takes a whole Role.
    d.isSystem = m_role ? m_role->isSystem() : false;
    d.createdAt = m_role ? m_role->createdAt() : QDateTime::currentDateTime();
    // The PIN never goes through the table: the role is written without it and the PIN is set
    // through the backend's function, which keeps only a salted hash.
    const Role role(std::move(d));
    // Three outcomes: no value leaves the stored PIN alone, an empty string removes it, and any
    // other text replaces it.
    std::optional<QString> pinWrite;
    if (!pin.isEmpty())
        pinWrite = pin;
    else if (m_removePin)
        pinWrite = QString();

    setBusy(true);
    tasks().run(writeRole(m_container->read(authRepositoryProvider), role, pinWrite),
                [this, id = role.id()](std::optional<QString> error) {
                    setBusy(false);
                    // Both providers are refreshed even on an error or after dismiss, because the
                    // role may have been stored before the PIN step failed.
                    m_container->invalidate(rolesListProvider);
                    m_container->invalidate(rolePinSetProvider(id));
                    if (!m_open) return;
                    if (!error)
                        emit finished();
                    else
                        showErrorSnackBar(m_container, QStringLiteral("Ошибка сохранения: ") + *error);
                });
}

void RoleFormController::confirmDelete() {
    // canDelete is false for a new role and for a system role, so m_id names a loaded role from
    // here on.
    if (!m_container || !canDelete() || m_busy) return;
    setBusy(true);
    tasks().run(removeRole(m_container->read(authRepositoryProvider), m_id), [this](std::optional<QString> error) {
        setBusy(false);
        m_container->invalidate(rolesListProvider);
        if (!m_open) return;
        if (!error)
            emit finished();
        else
            showErrorSnackBar(m_container, QStringLiteral("Ошибка удаления: ") + *error);
    });
}

}  // namespace velkaro::staff
