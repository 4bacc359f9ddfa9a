import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem

// A small tinted badge with an optional icon.
Rectangle {
    id: badge
    property string text
    property string icon
    property color tone: AppTheme.primaryText
    implicitWidth: row.implicitWidth + 14
    implicitHeight: row.implicitHeight + 6
    radius: 8
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.14)
    RowLayout {
        id: row
        anchors.centerIn: parent
        spacing: 4
        VXIcon { visible: badge.icon.length > 0; name: badge.icon; size: 13; color: badge.tone }
        Label { text: badge.text; font: AppTypography.labelSmall.font; color: badge.tone }
    }
}
