import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem
import Velkaro.App

// Draws the window's one floating message (SnackBarService). Place it once over the root view,
// filling it, above every screen. It lives in the window's popup layer, so a message also shows
// above an open dialog, and it steps up above any SnackBarClearance of an open dialog (its
// buttons), so it never covers them.
Item {
    id: host
    objectName: "snackBarHost"
    parent: Overlay.overlay
    z: 1000000

    property int shownSerial: 0
    // How far the message is lifted above its place to keep a dialog's buttons clear.
    property real clearanceLift: 0

    function clearances(item, found) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (!child.visible || child === host) continue
            if (child.objectName === "snackBarClearance") found.push(child)
            else clearances(child, found)
        }
        return found
    }

    // The message's bottom edge goes above every clearance it would overlap, lowest first.
    function placeClear() {
        const layer = host.parent
        if (!layer) { host.clearanceLift = 0; return }
        const areas = clearances(layer, []).map(a => a.mapToItem(host, 0, 0, a.width, a.height))
        areas.sort((a, b) => b.y - a.y)
        const left = bar.x
        const right = bar.x + bar.width
        let bottom = host.height - SnackBarService.marginBottom
        for (const r of areas) {
            const overlaps = r.x < right && r.x + r.width > left && r.y < bottom && r.y + r.height > bottom - bar.height
            if (overlaps) bottom = r.y - 8
        }
        host.clearanceLift = Math.min(host.height - SnackBarService.marginBottom - bar.height - 8,
                                      host.height - SnackBarService.marginBottom - bottom)
    }

    Connections {
        target: SnackBarService
        function onChanged() {
            if (SnackBarService.visible && SnackBarService.serial !== host.shownSerial) {
                host.shownSerial = SnackBarService.serial
                host.placeClear()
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

    // A dialog opening or closing under a shown message, or a resized window, moves it again.
    Connections {
        target: host.parent
        function onChildrenChanged() { if (bar.visible) placeLater.restart() }
    }
    onHeightChanged: if (bar.visible) placeLater.restart()
    Timer { id: placeLater; interval: 0; onTriggered: host.placeClear() }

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
        y: host.height - SnackBarService.marginBottom - host.clearanceLift - height + lift
        opacity: 0
        visible: opacity > 0
        message: SnackBarService.message
        icon: SnackBarService.icon
        color: SnackBarService.color
    }
}
