import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem

// The head of a person's profile sheet: the round avatar with the initials, the name and a line
// under it, then the edit and close buttons. The sheet decides what the buttons do.
RowLayout {
    id: header

    property string initials
    property string name
    property string subtitle
    property color subtitleColor: AppTheme.current.mutedText
    property font subtitleFont: AppTypography.bodyMedium.font
    property color avatarColor: AppTheme.current.surfaceContainerHighest
    // The edit button's object name, by the person it edits.
    property string editObjectName: "editProfileButton"

    signal editClicked()
    signal closeClicked()

    spacing: 12
    Rectangle {
        Layout.preferredWidth: 52
        Layout.preferredHeight: 52
        radius: 26
        color: header.avatarColor
        Label {
            objectName: "profileInitials"
            anchors.centerIn: parent
            text: header.initials
            color: AppTheme.primaryText
            font.pixelSize: 20
            font.weight: Font.Bold
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        Label {
            objectName: "profileName"
            Layout.fillWidth: true
            text: header.name
            elide: Text.ElideRight
            font: AppTypography.headlineSmall.font
            color: AppTheme.current.onSurface
        }
        Label {
            objectName: "profileSubtitle"
            text: header.subtitle
            font: header.subtitleFont
            color: header.subtitleColor
        }
    }
    RoundButton {
        objectName: header.editObjectName
        flat: true
        ToolTip.visible: hovered
        ToolTip.text: "Редактировать"
        onClicked: header.editClicked()
        contentItem: VXIcon { name: "edit"; size: 20; color: AppTheme.current.onSurface }
    }
    RoundButton {
        objectName: "closeProfileButton"
        flat: true
        onClicked: header.closeClicked()
        contentItem: VXIcon { name: "close"; size: 20; color: AppTheme.current.onSurface }
    }
}
