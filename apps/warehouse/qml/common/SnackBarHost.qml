import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem
import Velkaro.App

// Draws the window's one floating message (SnackBarService). Place it once over the root view,
// filling it, above every screen.
Item {
    id: host
    objectName: "snackBarHost"
    z: 1000

    property int shownSerial: 0

    Connections {
        target: SnackBarService
        function onChanged() {
            if (SnackBarService.visible && SnackBarService.serial !== host.shownSerial) {
                host.shownSerial = SnackBarService.serial
                // The previous message goes at once; the new one comes in.
                entrance.stop()
                bar.opacity = 0
                bar.lift = 12
                entrance.start()
            } else if (!SnackBarService.visible) {
                entrance.stop()
                exit.start()
            }
        }
    }

    ParallelAnimation {
        id: entrance
        NumberAnimation { target: bar; property: "opacity"; to: 1; duration: 200; easing.type: Easing.OutCubic }
        NumberAnimation { target: bar; property: "lift"; to: 0; duration: 250; easing.type: Easing.OutCubic }
    }
    NumberAnimation { id: exit; target: bar; property: "opacity"; to: 0; duration: 150 }

    SnackBarView {
        id: bar
        objectName: "snackBar"
        property real lift: 0
        x: SnackBarService.marginLeft
        width: Math.max(0, host.width - SnackBarService.marginLeft - SnackBarService.marginRight)
        height: implicitHeight
        y: host.height - SnackBarService.marginBottom - height + lift
        opacity: 0
        visible: opacity > 0
        message: SnackBarService.message
        icon: SnackBarService.icon
        color: SnackBarService.color
    }
}
