import QtQuick
import Velkaro.DesignSystem
import Velkaro.App

// The delivery settings' map: the served areas in red and the store's green pin; a tap places it.
TileMapView {
    id: map
    objectName: "deliverySettingsMap"

    required property DeliverySettingsScreenController ctl

    tileBaseUrl: map.ctl.tileBaseUrl
    overlays: map.ctl.zoneOverlays
    Component.onCompleted: map.moveTo(map.ctl.latitude, map.ctl.longitude, 13)
    onTapped: (latitude, longitude) => map.ctl.mapTapped(latitude, longitude)

    VXIcon {
        objectName: "locationPin"
        name: "place"
        size: 40
        color: AppTheme.successText
        // The revision ties the binding to every move, zoom and resize of the map.
        readonly property point spot: map.viewRevision >= 0 ? map.positionOf(map.ctl.latitude, map.ctl.longitude)
                                                            : Qt.point(0, 0)
        x: spot.x - width / 2
        y: spot.y - height + 3
    }
}
