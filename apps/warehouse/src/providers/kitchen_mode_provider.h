#pragma once

// Kitchen mode: a warehouse whose store categories include food, café or restaurant runs the
// kitchen sections instead of the dashboard, the point of sale and the product list.

#include "state/provider.h"

#include <qcorotask.h>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace velkaro {

class SupabaseClient;

// "food", "cafe" and "restaurant", compared exactly.
bool hasKitchenCategory(const QStringList& storeCategoryIds);

// The store category ids of a warehouse in the local database, again after every change of the table.
extern const vx::Family<vx::StreamProvider<QStringList>, QString> warehouseCategoriesProvider;

// The kitchen-mode flag of the selected warehouse. Local answers count until the backend has answered
// for the warehouse; from then on the backend's answer stands, so a late empty local answer cannot
// switch kitchen mode off again (nothing fills the local table from the backend).
class KitchenModeNotifier : public vx::Notifier<bool> {
public:
    explicit KitchenModeNotifier(bool initial = false) : vx::Notifier<bool>(initial) {}

    void applyLocalCategories(const QStringList& storeCategoryIds);
    void applyBackendCategories(const QStringList& storeCategoryIds);
    bool backendAnswered() const { return m_backendAnswered; }

private:
    void apply(bool kitchen);
    bool m_backendAnswered = false;
};

// Reads the warehouse's store categories from the backend and hands them to the notifier while it
// lives. Failures are ignored: the flag keeps its local value.
QCoro::Task<> _fetchDirect(QPointer<KitchenModeNotifier> notifier, SupabaseClient* client,
                           QString warehouseId);

extern const vx::NotifierProvider<KitchenModeNotifier> isKitchenModeProvider;

}  // namespace velkaro
