import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem

// A numeric field of the zone dialogs: its label, the unit after the number and, under it, the
// message for text that does not read as a number (the parent checks the text and sets `error`).
ColumnLayout {
    id: root

    property string label
    property string suffix
    property string error
    property alias text: field.text

    spacing: 2

    Label {
        text: root.label
        font: AppTypography.labelMedium.font
        color: AppTheme.current.mutedText
    }
    TextField {
        id: field
        Layout.fillWidth: true
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        rightPadding: unit.implicitWidth + 16
        selectByMouse: true
        Label {
            id: unit
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: root.suffix
            color: AppTheme.current.mutedText
        }
    }
    Label {
        Layout.fillWidth: true
        visible: root.error.length > 0
        text: root.error
        wrapMode: Text.Wrap
        font: AppTypography.labelSmall.font
        color: AppTheme.errorText
    }
}
