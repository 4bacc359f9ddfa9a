import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem

// One warehouse: icon, name, address, menu and arrow; a tap outside the menu selects it.
Rectangle {
    id: root

    required property var warehouse
    property bool menuEnabled: true

    signal selected()
    signal renameRequested()
    signal moveRequested()
    signal removeRequested()

    readonly property bool hovered: area.containsMouse || menuButton.hovered

    implicitHeight: 68
    radius: 14
    color: hovered ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, AppTheme.dark ? 0.14 : 0.05)
                   : AppTheme.current.cardColor
    border.width: 1
    border.color: hovered ? AppTheme.primary : AppTheme.current.vxCardBorderColor
    Behavior on color { ColorAnimation { duration: 200 } }
    Behavior on border.color { ColorAnimation { duration: 200 } }

    // Shadow, stronger while hovered.
    Rectangle {
        z: -1
        anchors.fill: parent
        anchors.topMargin: root.hovered ? 4 : 2
        anchors.bottomMargin: root.hovered ? -4 : -2
        radius: root.radius
        color: AppTheme.current.vxCardShadowColor
        opacity: root.hovered ? 0.9 : 0.5
        Behavior on opacity { NumberAnimation { duration: 200 } }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.selected()
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 10
        spacing: 12

        Rectangle {
            implicitWidth: 40
            implicitHeight: 40
            radius: 10
            color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12)
            VXIcon { anchors.centerIn: parent; name: "store"; color: AppTheme.primaryText; size: 20 }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: root.warehouse.name
                font.pixelSize: 15
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                color: AppTheme.current.onSurface
            }
            Label {
                Layout.fillWidth: true
                visible: root.warehouse.hasAddress
                text: root.warehouse.address
                font.pixelSize: 12
                maximumLineCount: 1
                elide: Text.ElideRight
                color: AppTheme.current.mutedText
            }
        }
        ToolButton {
            id: menuButton
            objectName: "warehouseMenuButton"
            visible: root.menuEnabled
            implicitWidth: 32
            implicitHeight: 32
            contentItem: VXIcon { name: "more_vert"; color: AppTheme.current.mutedText; size: 18; strokeWidth: 3 }
            onClicked: menu.open()
            Menu {
                id: menu
                y: parent.height
                MenuItem { text: "Переименовать"; onTriggered: root.renameRequested() }
                MenuItem { text: "Переместить в группу"; onTriggered: root.moveRequested() }
                MenuItem {
                    text: "Убрать из группы"
                    visible: root.warehouse.inGroup
                    height: visible ? implicitHeight : 0
                    onTriggered: root.removeRequested()
                }
            }
        }
        VXIcon {
            name: "chevron_right"
            size: 18
            color: root.hovered ? AppTheme.primaryText : AppTheme.current.mutedText
        }
    }
}
