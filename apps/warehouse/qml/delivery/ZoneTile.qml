import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem

// One delivery zone: its kind's icon, the name, the detail line, the bin and the switch. An active
// zone wears its kind's colour; an inactive one is grey with a thin neutral border.
Rectangle {
    id: root

    required property var zone
    property bool busy: false

    signal toggleRequested()
    signal deleteRequested()

    readonly property bool active: root.zone.active === true
    readonly property color kindColor: root.zone.color

    implicitHeight: row.implicitHeight + 24
    radius: 12
    color: AppTheme.current.surface
    border.width: active ? 1.5 : 1
    border.color: active ? kindColor : AppTheme.current.dividerColor

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 4
        spacing: 12

        Rectangle {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: 10
            color: Qt.rgba(root.kindColor.r, root.kindColor.g, root.kindColor.b, root.active ? 0.12 : 0.06)
            VXIcon {
                anchors.centerIn: parent
                name: root.zone.icon
                size: 22
                color: root.active ? root.kindColor : AppTheme.current.mutedText
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "zoneName"
                Layout.fillWidth: true
                text: root.zone.name
                elide: Text.ElideRight
                font: AppTypography.labelLarge.font
                color: AppTheme.current.onSurface
            }
            Label {
                objectName: "zoneDetail"
                Layout.fillWidth: true
                text: root.zone.detail
                wrapMode: Text.Wrap
                font: AppTypography.bodySmall.font
                color: AppTheme.current.mutedText
            }
        }
        ToolButton {
            objectName: "deleteZoneButton"
            enabled: !root.busy
            onClicked: root.deleteRequested()
            contentItem: VXIcon { name: "delete"; size: 20; color: AppTheme.errorText }
        }
        Switch {
            objectName: "zoneSwitch"
            checked: root.active
            enabled: !root.busy
            Material.accent: root.kindColor
            // The switch shows the stored state: the reload after the change moves it.
            onToggled: {
                checked = Qt.binding(() => root.active);
                root.toggleRequested();
            }
        }
    }
}
