import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem

// Where a photo comes from ("Галерея", "Камера"): a tinted icon over its name, in an outlined box
// that fills its share of the row.
AbstractButton {
    id: source
    property string iconName
    property string label
    Layout.fillWidth: true
    Layout.fillHeight: true
    background: Rectangle {
        radius: 12
        color: source.hovered ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.06) : AppTheme.transparent
        border.color: AppTheme.current.cardBorderColor
    }
    contentItem: Column {
        spacing: 6
        topPadding: 14
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 40; height: 40; radius: 10
            color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12)
            VXIcon { anchors.centerIn: parent; name: source.iconName; size: 22; color: AppTheme.primaryText }
        }
        Label { width: parent.width; leftPadding: 6; rightPadding: 6; text: source.label
                horizontalAlignment: Text.AlignHCenter; wrapMode: Text.Wrap
                font: AppTypography.labelMedium.font; color: AppTheme.current.onSurface }
    }
}
