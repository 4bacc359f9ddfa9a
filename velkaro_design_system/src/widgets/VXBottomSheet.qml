import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velkaro.DesignSystem

// A modal sheet rising from the bottom of the window, dragged by its handle. It opens at
// `openShare` of the window's height; the handle moves it between `minShare` and `maxShare`, and
// let go below `closeBelow` it closes (0: never). At most `maxWidth` wide (0: the window's width),
// centred. Its colour, top radius and handle come from the theme; what is declared inside lies
// under the handle, from `contentTop` down. A form sized to its content sets `fitHeight` (the sheet
// is then no taller than that) and, when the handle only marks the sheet, `draggable: false`.
Popup {
    id: sheet

    property real openShare: 0.8
    property real minShare: 0.5
    property real maxShare: 0.95
    property real closeBelow: 0.6
    property real maxWidth: 0
    property real contentTop: 16
    property real fitHeight: 0
    property bool draggable: true
    // The share of the window the sheet covers now.
    property real share: openShare

    parent: Overlay.overlay
    // A popup takes its Material attachment from the window, not from where it is declared.
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.accent: AppTheme.primary
    Material.foreground: AppTheme.foreground
    modal: true
    focus: true
    padding: 0
    topPadding: contentTop
    width: parent ? (maxWidth > 0 ? Math.min(parent.width, maxWidth) : parent.width) : 0
    height: parent ? (fitHeight > 0 ? Math.min(parent.height * share, fitHeight) : parent.height * share) : 0
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onAboutToShow: share = openShare

    // Drag by the handle's strip, measured in the window as the sheet's own top moves under the
    // finger.
    function dragTo(startShare, dy) {
        if (parent)
            share = Math.max(minShare, Math.min(maxShare, startShare - dy / parent.height))
    }

    // Rounded at the top only: the bottom edge meets the window's.
    background: Rectangle {
        color: AppTheme.current.sheetBackground
        radius: AppTheme.current.sheetTopRadius
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
        Rectangle {
            objectName: "sheetHandle"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 8
            width: 40
            height: 4
            radius: 2
            color: AppTheme.current.outline
        }
    }

    // The popup takes presses before its background: the strip lies in the content, where what the
    // sheet holds, declared after it, keeps its own taps.
    contentItem: Item {
        MouseArea {
            objectName: "sheetDragArea"
            enabled: sheet.draggable
            // Over the top padding: the strip from the sheet's edge down to 8 into the content.
            y: -sheet.contentTop
            width: parent.width
            height: sheet.contentTop + 8
            cursorShape: Qt.SizeVerCursor
            property real startY
            property real startShare
            onPressed: m => { startY = mapToItem(null, m.x, m.y).y; startShare = sheet.share }
            onPositionChanged: m => sheet.dragTo(startShare, mapToItem(null, m.x, m.y).y - startY)
            onReleased: if (sheet.share < sheet.closeBelow) sheet.close()
        }
    }
}
