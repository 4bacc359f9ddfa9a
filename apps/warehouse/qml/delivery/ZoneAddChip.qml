import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem

// One of the three ways to add a zone: its icon and words in its kind's tint.
Rectangle {
    id: chip
    required property string label
    required property string icon
    required property color tint
    signal activated()
    objectName: "addChip_" + chip.icon
    opacity: enabled ? 1 : 0.5
    implicitWidth: chipRow.implicitWidth + 24
    implicitHeight: 36
    radius: 18
    color: Qt.rgba(chip.tint.r, chip.tint.g, chip.tint.b, 0.12)
    border.width: 1
    border.color: Qt.rgba(chip.tint.r, chip.tint.g, chip.tint.b, 0.5)
    Row {
        id: chipRow
        anchors.centerIn: parent
        spacing: 6
        VXIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: chip.icon
            size: 18
            color: chip.tint
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.label
            font: AppTypography.labelLarge.font
            color: AppTheme.current.onSurface
        }
    }
    TapHandler { onTapped: chip.activated() }
}
