#include "utils/barcode/barcode_targets.h"

#include "screens/arrival/arrival_barcode_target.h"
#include "screens/inventory/inventory_barcode_target.h"

namespace velkaro::barcode {

BarcodeTargets sectionTargets(vx::ProviderContainer& container) {
    BarcodeTargets targets;
    targets.inventory = std::make_shared<inventory::InventoryBarcodeTarget>(container);
    targets.arrival = std::make_shared<arrival::ArrivalBarcodeTarget>(container);
    return targets;
}

}  // namespace velkaro::barcode
