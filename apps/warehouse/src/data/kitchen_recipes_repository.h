#pragma once

// The kitchen's raw materials and technical cards: ingredients (products of kind "ingredient"), the
// recipe lines of a dish (table recipes) and the dish cost they add up to. Every write is one local
// transaction with its write-queue rows: a recipe line goes together with the dish cost it changes,
// so the stored cost always matches the lines, here and on the backend.

#include "data/power_sync_db.h"
#include "data/sync/sync_outbox.h"

#include <qcorotask.h>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace velkaro {

struct NewIngredient {
    QString companyId;
    QString warehouseId;
    QString name;     // trimmed; not empty
    double costPrice = 0.0;
    double stock = 0.0;  // in the unit; may hold a fraction (2.5 кг)
    QString unit;     // "кг", "л", "шт" or "г"
};

// One line of a technical card, joined with its ingredient.
struct RecipeLine {
    QString id;
    QString dishId;
    QString ingredientId;
    double quantityRequired = 0.0;
    QString ingredientName;
    std::optional<QString> ingredientUnit;
    std::optional<double> ingredientCost;

    // The line's share of the dish cost: the amount times the ingredient cost (none counts as 0).
    double cost() const { return quantityRequired * ingredientCost.value_or(0.0); }
};

class KitchenRecipesRepository {
public:
    // The units an ingredient is counted in: the label shown and the value stored.
    struct Unit {
        QString label;
        QString value;
    };
    static const QList<Unit>& units();
    // The backend keys of a new ingredient, in the order they are queued.
    static const QStringList& ingredientKeys();

    // Throws when the database comes without its write queue.
    KitchenRecipesRepository(PowerSyncDb* db, SyncOutbox* outbox);
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

    // Inserts the ingredient, not public, and queues the same row. Returns its id. Throws when the
    // local write fails; nothing is queued then.
    QCoro::Task<QString> createIngredient(NewIngredient ingredient);
    // The dish's lines whose ingredient still exists, in the order they were added.
    QCoro::Task<QList<RecipeLine>> loadRecipe(QString dishId);
    // Adds a line (amount above 0) and stores the dish's new cost, both queued, in one transaction.
    QCoro::Task<> addLine(QString dishId, QString ingredientId, double amount);
    // Deletes a line and stores its dish's new cost, both queued, in one transaction.
    QCoro::Task<> deleteLine(QString lineId);

    // The sum over the dish's lines of amount times ingredient cost; 0 without lines.
    static double dishCost(const QList<RecipeLine>& lines);

private:
    QString nowText() const;

    PowerSyncDb* m_db;
    SyncOutbox* m_outbox;
    std::function<QDateTime()> m_now;
};

}  // namespace velkaro
