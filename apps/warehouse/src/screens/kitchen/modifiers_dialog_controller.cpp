/*
 * Loads a dish's modifier groups and sends each edit to the repository. Reads and writes run as
 * coroutines through tasks(), and their continuations update the members and emit changed. The
 * groups are not edited locally: each write goes through afterWrite, which reloads everything once
 * the write has ended, so the dialog shows what is stored. Loading needs both a container and a
 * dish id, which may arrive in either order.
 */
#include "screens/kitchen/modifiers_dialog_controller.h"

#include "common/error_text.h"
#include "data/power_sync_db.h"
#include "providers/kitchen_recipes_repository_provider.h"
#include "screens/kitchen/kitchen_recipes_rules.h"

#include <QLoggingCategory>

#include <exception>

namespace velkaro::kitchen {

namespace {

Q_LOGGING_CATEGORY(lcModifiers, "velkaro.kitchen.modifiers")

using Repository = std::shared_ptr<ModifiersRepository>;

struct Loaded {
    QString dishName;
    QList<ModifierGroup> groups;
};

// A failure becomes nullopt, which lets reload keep the groups already shown. The parameters are
// taken by value because the coroutine can suspend: a reference to the caller's id could dangle by
// the time it resumes.
QCoro::Task<std::optional<Loaded>> readModifiers(Repository repository, PowerSyncDb* db, QString dishId) {
    try {
        Loaded loaded;
        const QVariantList byId{dishId};
        const Rows dish = co_await db->getAll(QStringLiteral("SELECT name FROM products WHERE id = ?"), byId);
        // A dish without a row leaves the name empty, and its groups are still loaded.
        if (!dish.isEmpty()) loaded.dishName = dish.first().value(QStringLiteral("name")).toString();
        loaded.groups = co_await repository->load(dishId);
        co_return loaded;
    } catch (const std::exception& e) {
        qCWarning(lcModifiers).noquote() << QStringLiteral("Error loading modifiers: ") + errorText(e);
        co_return std::nullopt;
    }
}

// Logs a failed write; the dialog keeps showing what it last loaded.
QCoro::Task<> logged(QCoro::Task<> write, QString what) {
    try {
        // The exception ends here, so the continuation in afterWrite still runs and the dialog
        // reloads even after a failed write.
        co_await std::move(write);
    } catch (const std::exception& e) {
        qCWarning(lcModifiers).noquote() << what + errorText(e);
    }
}

// Drops the QString that the repository's add calls return, so that they fit logged(), which takes
// a task without a result.
QCoro::Task<> discard(QCoro::Task<QString> write) {
    (void)co_await std::move(write);
}

}  // namespace

ModifiersDialogController::ModifiersDialogController(QObject* parent) : ScreenController(parent) {}

ModifiersDialogController::~ModifiersDialogController() = default;

void ModifiersDialogController::setDishId(const QString& id) {
    if (id == m_dishId) return;
    m_dishId = id;
    // Bindings to dishId update at once; the name and the groups follow with a second signal when
    // the load ends.
    emit changed();
    reload();
}

void ModifiersDialogController::attached(vx::ProviderContainer*) {
    reload();
}

QVariantList ModifiersDialogController::groups() const {
    QVariantList out;
    for (const ModifierGroup& g : m_groups) {
        QVariantList options;
        for (const ModifierOption& o : g.options)
            options << QVariantMap{{"id", o.id},
                                   {"name", o.name},
                                   {"priceText", optionPriceText(o.priceDelta)},
                                   {"available", o.available}};
        // The substitute name exists only in this map: m_groups keeps the empty name as loaded.
        out << QVariantMap{{"id", g.id},
                           {"name", g.name.isEmpty() ? QStringLiteral("Без названия") : g.name},
                           {"ruleText", groupRuleText(g.minSelections, g.maxSelections)},
                           {"options", options}};
    }
    return out;
}

void ModifiersDialogController::reload() {
    // Both setDishId and attached call this, and it does nothing until the container and the id
    // are there, so whichever comes last starts the load.
    if (!m_container || m_dishId.isEmpty()) return;
    // Remembers which dish this load is for, since m_dishId may have changed when the result
    // arrives.
    const QString dishId = m_dishId;
    tasks().run(readModifiers(m_container->read(modifiersRepositoryProvider), m_container->read(powerSyncDbProvider),
                              dishId),
                [this, dishId](std::optional<Loaded> loaded) {
                    m_loading = false;
                    // If dish A is requested and B is set before A's answer comes, that answer is
                    // dropped instead of appearing under B. A failed load also leaves the name and
                    // the groups as they were.
                    if (loaded && dishId == m_dishId) {
                        m_dishName = loaded->dishName;
                        m_groups = std::move(loaded->groups);
                    }
                    emit changed();
                });
}

void ModifiersDialogController::afterWrite(QCoro::Task<> write) {
    tasks().run(std::move(write), [this] { reload(); });
}

// Runs the text through the same parser as addGroup and keeps only the message.
QString ModifiersDialogController::wholeError(const QString& text) const {
    return wholeField(text, 0).error;
}

QString ModifiersDialogController::decimalError(const QString& text) const {
    return decimalField(text).error;
}

bool ModifiersDialogController::addGroup(const QString& name, const QString& minText, const QString& maxText) {
    const FieldValue min = wholeField(minText, 0);
    const FieldValue max = wholeField(maxText, 1);
    // The numbers are checked before the name, so a refused number answers false even when the
    // name is blank.
    if (!min.ok() || !max.ok()) return false;
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || !m_container) return true;
    // The count shown is the new group's place, as the dialog lists them.
    afterWrite(logged(discard(m_container->read(modifiersRepositoryProvider)
                                  ->addGroup(m_dishId, trimmed, int(min.value), int(max.value), int(m_groups.size()))),
                      QStringLiteral("Error adding group: ")));
    return true;
}

bool ModifiersDialogController::addOption(const QString& groupId, const QString& name, const QString& surchargeText) {
    const FieldValue surcharge = decimalField(surchargeText);
    if (!surcharge.ok()) return false;
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || !m_container) return true;
    // With three options shown in the group, the new one is passed 3; a group id that is not in
    // the list passes 0.
    int shown = 0;
    for (const ModifierGroup& g : std::as_const(m_groups))
        if (g.id == groupId) shown = int(g.options.size());
    afterWrite(logged(discard(m_container->read(modifiersRepositoryProvider)
                                  ->addOption(groupId, trimmed, surcharge.value, shown)),
                      QStringLiteral("Error adding item: ")));
    return true;
}

void ModifiersDialogController::toggleAvailability(const QString& optionId) {
    if (!m_container) return;
    // The value written is the opposite of what was last loaded, so the option has to be found in
    // m_groups first; an id that is not there writes nothing.
    for (const ModifierGroup& g : std::as_const(m_groups))
        for (const ModifierOption& o : g.options)
            if (o.id == optionId)
                return afterWrite(logged(m_container->read(modifiersRepositoryProvider)->setAvailable(optionId, !o.available),
                                         QStringLiteral("Error toggling modifier availability: ")));
}

// The option stays on show until the reload that follows the write, and remains if the write
// failed.
void ModifiersDialogController::deleteOption(const QString& optionId) {
    if (!m_container) return;
    afterWrite(logged(m_container->read(modifiersRepositoryProvider)->deleteOption(optionId),
                      QStringLiteral("Error deleting item: ")));
}

// Takes the same path as deleteOption: the id goes to the repository without a lookup in m_groups,
// and the reload shows the result.
void ModifiersDialogController::deleteGroup(const QString& groupId) {
    if (!m_container) return;
    afterWrite(logged(m_container->read(modifiersRepositoryProvider)->deleteGroup(groupId),
                      QStringLiteral("Error deleting group: ")));
}

}  // namespace velkaro::kitchen
