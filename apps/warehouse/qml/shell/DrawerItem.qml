import QtQuick
import Velkaro.DesignSystem

// One row of the mobile drawer.
Item {
    id: root

    property var item: ({})
    property int badgeCount: 0

    readonly property bool selected: item.selected === true
    readonly property color accent: AppTheme.primaryText
    readonly property color tint: selected ? accent : AppTheme.current.secondaryText

    signal activated()

    objectName: "drawerItem_" + (item.route || item.label || "")
    width: parent ? parent.width : 228
    height: 44

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: root.selected ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.08) : AppTheme.transparent
    }

    NavGlyph {
        id: glyph
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        icon: root.item.icon || ""
        image: root.item.image || ""
        color: root.tint
        size: 20
    }
    Text {
        anchors.left: glyph.right
        anchors.leftMargin: 12
        anchors.right: dot.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        elide: Text.ElideRight
        text: root.item.label || ""
        color: root.selected ? root.accent : AppTheme.current.onSurface
        font.family: AppTheme.current.fontFamily
        font.pixelSize: AppTypography.bodySmall.size
        font.weight: root.selected ? Font.DemiBold : Font.Normal
    }
    Rectangle {
        id: dot
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 4
        height: 4
        radius: 2
        color: root.accent
        visible: root.selected
    }
    NavBadge {
        count: root.item.badge === true ? root.badgeCount : 0
        anchors.top: parent.top
        anchors.topMargin: 12
        anchors.right: parent.right
        anchors.rightMargin: 16
        fontSize: 9
    }

    TapHandler { onTapped: root.activated() }
}
