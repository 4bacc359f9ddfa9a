import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem

// A sheet's list without rows: a large faint icon over a dimmed line.
ColumnLayout {
    id: empty
    property string icon
    property string text
    spacing: 12
    VXIcon {
        Layout.alignment: Qt.AlignHCenter
        name: empty.icon
        size: 56
        color: Qt.rgba(AppTheme.current.mutedText.r, AppTheme.current.mutedText.g, AppTheme.current.mutedText.b, 0.45)
    }
    Label {
        objectName: "settingsEmptyText"
        Layout.alignment: Qt.AlignHCenter
        text: empty.text
        font: AppTypography.bodyLarge.font
        color: AppTheme.current.mutedText
    }
}
