#pragma once

// A dish's modifier groups (product_modifier_groups) and their options (product_modifiers). Every
// write is one local transaction with its write-queue rows.

#include "data/power_sync_db.h"
#include "data/sync/sync_outbox.h"

#include <qcorotask.h>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace velkaro {

struct ModifierOption {
    QString id;
    QString groupId;
    QString name;
    std::optional<double> priceDelta;
    bool available = true;  // NULL counts as available
    int sortOrder = 0;
};

struct ModifierGroup {
    QString id;
    QString productId;
    QString name;
    int minSelections = 0;  // NULL reads as 0
    int maxSelections = 1;  // NULL reads as 1
    int sortOrder = 0;
    QList<ModifierOption> options;
};

class ModifiersRepository {
public:
    ModifiersRepository(PowerSyncDb* db, SyncOutbox* outbox);
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

    // The dish's groups by sort order, each with its options by sort order.
    QCoro::Task<QList<ModifierGroup>> load(QString dishId);
    // Each returns the new row's id. Throws when the local write fails; nothing is queued then.
    QCoro::Task<QString> addGroup(QString dishId, QString name, int minSelections, int maxSelections, int sortOrder);
    QCoro::Task<QString> addOption(QString groupId, QString name, double priceDelta, int sortOrder);
    QCoro::Task<> setAvailable(QString optionId, bool available);
    QCoro::Task<> deleteOption(QString optionId);
    // Deletes every option the database holds for the group, then the group; the options' deletes are
    // queued before the group's.
    QCoro::Task<> deleteGroup(QString groupId);

private:
    QString nowText() const;

    PowerSyncDb* m_db;
    SyncOutbox* m_outbox;
    std::function<QDateTime()> m_now;
};

}  // namespace velkaro
