import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem

// One figure of the client's profile: a label over its value; the highlighted one (the sum of
// purchases) on the accent's tint, larger.
Rectangle {
    id: stat
    property string label
    property string value
    property bool highlight: false
    implicitHeight: statColumn.implicitHeight + 28
    radius: 12
    color: highlight ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.10)
                     : Qt.rgba(AppTheme.current.onSurface.r, AppTheme.current.onSurface.g, AppTheme.current.onSurface.b, 0.08)
    border.width: highlight ? 1 : 0
    border.color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.35)
    ColumnLayout {
        id: statColumn
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: 14
        spacing: 4
        Label {
            text: stat.label
            font: AppTypography.labelMedium.font
            color: stat.highlight ? AppTheme.primaryText : AppTheme.current.mutedText
        }
        Label {
            Layout.fillWidth: true
            text: stat.value
            elide: Text.ElideRight
            font.pixelSize: stat.highlight ? 22 : 16
            font.weight: Font.Bold
            color: AppTheme.current.onSurface
        }
    }
}
