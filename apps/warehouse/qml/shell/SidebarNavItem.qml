import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem

// One navigation item of the sidebar and the rail: the icon, and when expanded the label.
Item {
    id: root

    property var item: ({})
    property bool expanded: true
    property int badgeCount: 0
    property real badgeRight: expanded ? 16 : 10
    property color faint: AppTheme.current.mutedText

    readonly property bool selected: item.selected === true
    readonly property color tint: selected ? AppTheme.primaryText : faint

    signal activated()

    objectName: "navItem_" + (item.route || item.label || "")
    width: expanded ? 202 : 48
    height: 44

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: root.selected ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12)
                             : hover.hovered ? Qt.rgba(root.faint.r, root.faint.g, root.faint.b, 0.08) : AppTheme.transparent
    }

    Row {
        anchors.verticalCenter: parent.verticalCenter
        x: root.expanded ? 12 : (root.width - 20) / 2
        spacing: 12

        NavGlyph {
            anchors.verticalCenter: parent.verticalCenter
            icon: root.item.icon || ""
            image: root.item.image || ""
            color: root.tint
            size: 20
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.expanded
            width: root.width - 12 - 20 - 12 - 8
            elide: Text.ElideRight
            text: root.item.label || ""
            color: root.selected ? AppTheme.primaryText : root.faint
            font.family: AppTheme.current.fontFamily
            font.pixelSize: 14
            font.weight: root.selected ? Font.DemiBold : Font.Normal
        }
    }

    NavBadge {
        count: root.item.badge === true ? root.badgeCount : 0
        anchors.top: parent.top
        anchors.topMargin: 6
        anchors.right: parent.right
        anchors.rightMargin: root.badgeRight
        fontSize: 10
    }

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: root.activated() }

    ToolTip.visible: !root.expanded && hover.hovered
    ToolTip.text: root.item.label || ""
    ToolTip.delay: 400
}
