/*
 * Turns loaded roles and warehouses into list entries for a form, and the user's picks back into
 * ids. The role choice keeps just the role's id and looks it up on each call, so the roles may
 * arrive or be replaced after the id was set. The warehouse helpers work on a list of ticked ids
 * that the caller owns.
 */
#include "screens/common/employee_form_fields.h"

#include "data/employee_repository.h"
#include "screens/common/staff_format.h"
#include "utils/snack_bar.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QVariantMap>

#include <chrono>
#include <exception>

namespace velkaro::staff {

QStringList RoleChoice::options(const QString& ownerLabel) const {
    QStringList options{ownerLabel};
    for (const Role& r : m_roles) options << r.name();
    return options;
}

// Entry 0 is the one without a role, so a role at position i is entry i + 1: with three roles, the
// second gives 2. select() reverses this.
int RoleChoice::index() const {
    if (!m_roleId) return 0;
    for (qsizetype i = 0; i < m_roles.size(); ++i)
        if (m_roles[i].id() == *m_roleId) return int(i) + 1;
    return -1;
}

bool RoleChoice::select(int index) {
    if (index == 0)
        m_roleId.reset();
    else if (index > 0 && index <= m_roles.size())
        m_roleId = m_roles[index - 1].id();
    else
        return false;
    return true;
}

std::optional<Role> RoleChoice::chosen() const {
    if (!m_roleId) return std::nullopt;
    for (const Role& r : m_roles)
        if (r.id() == *m_roleId) return r;
    return std::nullopt;
}

QVariantList warehouseRows(const QList<Warehouse>& warehouses, const QStringList& ticked) {
    QVariantList rows;
    for (const Warehouse& w : warehouses)
        rows << QVariantMap{{QStringLiteral("id"), w.id()},
                            {QStringLiteral("name"), w.name()},
                            {QStringLiteral("checked"), ticked.contains(w.id())}};
    return rows;
}

// Ticking twice adds the id once, and unticking removes every copy of it.
void tickWarehouse(QStringList& ticked, const QString& id, bool checked) {
    if (checked && !ticked.contains(id))
        ticked << id;
    else if (!checked)
        ticked.removeAll(id);
}

void copyLoginText(vx::ProviderContainer* container, const QString& login, const QString& message) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(login);
    SnackBarOptions options;
    options.duration = std::chrono::milliseconds(1000);
    // The return inside the try leaves the fallback below for two cases: no container, or an
    // exception on the way to the message. The login is already copied by then.
    try {
        // Silent while in-app notifications are off.
        if (container) {
            showInfoSnackBar(*container, message, options);
            return;
        }
    } catch (const std::exception& e) {
        qCDebug(lcStaff).noquote() << "notification switch unavailable: " << e.what();
    }
    showInfoSnackBarAlways(container, message, options);
}

}  // namespace velkaro::staff
