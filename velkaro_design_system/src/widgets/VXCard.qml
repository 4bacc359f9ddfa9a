import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import Velkaro.DesignSystem

// The design system's card: a surface box with radius 16 whose border and shadow follow the
// current brightness. With `tapAction` (a function) it shows a ripple and runs it on tap.
// The first child is laid out inside the inner spacing and fills the card's width.
Item {
    id: root

    default property alias content: holder.data
    property real padding: 16
    property real leftPadding: padding
    property real rightPadding: padding
    property real topPadding: padding
    property real bottomPadding: padding
    property var tapAction: null

    readonly property bool tappable: typeof tapAction === "function"
    readonly property Item child: holder.children.length > 0 ? holder.children[0] : null

    implicitWidth: (child ? child.implicitWidth : 0) + leftPadding + rightPadding
    implicitHeight: (child ? child.implicitHeight : 0) + topPadding + bottomPadding

    VXGlow {
        objectName: "vxCardShadow"
        x: 0
        y: AppTheme.current.vxCardShadowOffsetY
        width: root.width
        height: root.height
        glowRadius: AppTheme.current.vxCardShadowBlur / 2
        spread: 0
        cornerRadius: 16 + glowRadius
        color: AppTheme.current.vxCardShadowColor
    }

    Rectangle {
        id: box
        objectName: "vxCardBox"
        anchors.fill: parent
        radius: 16
        color: AppTheme.current.surface
        border.width: 1
        border.color: AppTheme.current.vxCardBorderColor

        // The same surface without the rounding, inside the corners and the border: an opaque
        // rectangle, at which the software renderer stops a change inside the card (a text
        // retyped) instead of carrying it to the box, the shadow and the page under them.
        Rectangle {
            anchors.fill: parent
            anchors.margins: 6
            color: box.color
        }
    }

    AbstractButton {
        id: tap
        objectName: "vxCardTapArea"
        anchors.fill: parent
        visible: root.tappable
        enabled: root.tappable
        focusPolicy: Qt.TabFocus
        onClicked: root.tapAction.call(root)
        background: Ripple {
            clipRadius: 16
            width: tap.width
            height: tap.height
            pressed: tap.pressed
            anchor: tap
            active: tap.down || tap.visualFocus || tap.hovered
            color: AppTheme.dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.06)
        }
        contentItem: Item {}
    }

    Item {
        id: holder
        anchors.fill: parent
        anchors.leftMargin: root.leftPadding
        anchors.rightMargin: root.rightPadding
        anchors.topMargin: root.topPadding
        anchors.bottomMargin: root.bottomPadding
        onChildrenChanged: if (root.child) root.child.width = Qt.binding(() => holder.width)
    }
}
