import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem

// The heading of one group's block: folder icon, the name in capitals, the count and the menu.
ColumnLayout {
    id: root

    property string title
    property int count
    property bool menuEnabled: true

    signal renameRequested()

    spacing: 6

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        VXIcon { name: "folder"; color: AppTheme.primaryText; size: 16 }
        Label {
            text: root.title
            font.pixelSize: 12
            font.weight: Font.Bold
            font.letterSpacing: 0.8
            color: AppTheme.current.secondaryText
        }
        Rectangle {
            implicitWidth: countLabel.implicitWidth + 14
            implicitHeight: 20
            radius: 10
            color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12)
            Label {
                id: countLabel
                anchors.centerIn: parent
                text: root.count
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: AppTheme.primaryText
            }
        }
        Item { Layout.fillWidth: true }
        ToolButton {
            objectName: "groupMenuButton"
            visible: root.menuEnabled
            implicitWidth: 32
            implicitHeight: 32
            contentItem: VXIcon { name: "more_vert"; color: AppTheme.current.mutedText; size: 18; strokeWidth: 3 }
            onClicked: menu.open()
            Menu {
                id: menu
                y: parent.height
                MenuItem { text: "Переименовать"; onTriggered: root.renameRequested() }
            }
        }
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: AppTheme.current.dividerColor
    }
}
