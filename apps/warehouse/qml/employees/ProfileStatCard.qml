import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem

// One figure of the employee profile's sales: icon, value and label on the accent's tint.
Rectangle {
    id: stat
    property string label
    property string value
    property string icon
    property color accent
    implicitHeight: statColumn.implicitHeight + 28
    radius: 14
    color: Qt.rgba(stat.accent.r, stat.accent.g, stat.accent.b, 0.10)
    border.width: 1
    border.color: Qt.rgba(stat.accent.r, stat.accent.g, stat.accent.b, 0.30)
    ColumnLayout {
        id: statColumn
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: 14
        spacing: 6
        VXIcon { name: stat.icon; size: 22; color: stat.accent }
        Label {
            Layout.fillWidth: true
            text: stat.value
            elide: Text.ElideRight
            font.pixelSize: 20
            font.weight: Font.Bold
            color: AppTheme.current.onSurface
        }
        Label { text: stat.label; font: AppTypography.labelMedium.font; color: AppTheme.current.mutedText }
    }
}
