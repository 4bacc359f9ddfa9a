import QtQuick
import Velkaro.App

// The warehouse selection screen on its own, for screenshots: VELKARO_WAREHOUSES_DEMO=groups|empty
// picks the demo company, VELKARO_WAREHOUSES_DIALOG opens one of its dialogs.
SelectWarehouseScreen {
    objectName: "warehousesDemo"
}
