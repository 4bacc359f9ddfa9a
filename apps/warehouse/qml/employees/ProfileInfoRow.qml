import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem

// One row of the employee profile's details: a tinted icon, its caption and the value under it.
RowLayout {
    id: infoRow
    property string icon
    property string caption
    property string value
    spacing: 12
    Rectangle {
        Layout.preferredWidth: 36
        Layout.preferredHeight: 36
        radius: 10
        color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.10)
        VXIcon { anchors.centerIn: parent; name: infoRow.icon; size: 18; color: AppTheme.primaryText }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 1
        Label { text: infoRow.caption; font: AppTypography.labelSmall.font; color: AppTheme.current.mutedText }
        Label {
            Layout.fillWidth: true
            text: infoRow.value
            wrapMode: Text.Wrap
            font: AppTypography.bodyLarge.font
            color: AppTheme.current.onSurface
        }
    }
}
