import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem

// One item of the settings: a tinted icon tile, the title (with "Скоро" for what is not available
// yet) and the subtitle, then a switch or a chevron. The whole row is one tap.
ItemDelegate {
    id: row
    required property var item
    property bool divider: false
    signal tapped()
    signal toggled()

    readonly property bool soon: item.soon === true
    readonly property color tint: soon ? AppTheme.current.mutedText : AppTheme.primary

    objectName: "settingsItem_" + item.title
    padding: 0
    implicitHeight: Math.max(64, contentItem.implicitHeight)
    onClicked: row.tapped()

    background: Rectangle {
        color: row.down ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.06) : AppTheme.transparent
        Rectangle {
            visible: row.divider
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 68
            height: AppTheme.current.dividerThickness
            color: AppTheme.current.dividerColor
        }
    }

    contentItem: RowLayout {
        spacing: 12
        Item { Layout.preferredWidth: 4 }
        Rectangle {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: 12
            color: Qt.rgba(row.tint.r, row.tint.g, row.tint.b, row.soon ? 0.12 : 0.10)
            VXIcon {
                anchors.centerIn: parent
                name: row.item.icon
                size: 20
                color: row.soon ? AppTheme.current.mutedText : AppTheme.primaryText
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            spacing: 2
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Label {
                    Layout.fillWidth: !row.soon
                    text: row.item.title
                    elide: Text.ElideRight
                    font: AppTypography.bodyLarge.font
                    color: row.soon ? AppTheme.current.mutedText : AppTheme.current.onSurface
                }
                SettingsBadge {
                    visible: row.soon
                    text: "Скоро"
                    tone: AppTheme.warningText
                }
                Item { visible: row.soon; Layout.fillWidth: true }
            }
            Label {
                Layout.fillWidth: true
                text: row.item.subtitle
                elide: Text.ElideRight
                font: AppTypography.bodySmall.font
                color: AppTheme.current.mutedText
            }
        }
        Switch {
            objectName: "settingsSwitch_" + row.item.title
            visible: row.item.toggle === true
            checked: row.item.value === true
            // The controller flips the preference; the position follows it back.
            onToggled: { checked = Qt.binding(() => row.item.value === true); row.toggled() }
        }
        VXIcon {
            visible: row.item.toggle !== true
            name: "chevron_right"
            size: 20
            color: AppTheme.current.mutedText
        }
        Item { Layout.preferredWidth: 8 }
    }
}
