import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem

// A tab of the transfer screen: its label and, while above 0, a round counter.
TabButton {
    id: root
    property string label
    property int badge: 0
    property color badgeColor: AppTheme.error

    width: implicitWidth
    font.capitalization: Font.MixedCase
    contentItem: body
    readonly property Item body: Row {
        spacing: 6
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            font: AppTypography.labelLarge.font
            color: root.checked ? AppTheme.primaryText : AppTheme.current.mutedText
        }
        Rectangle {
            objectName: root.objectName + "Badge"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.badge > 0
            width: Math.max(20, count.implicitWidth + 10)
            height: 20
            radius: 10
            color: root.badgeColor
            Label {
                id: count
                anchors.centerIn: parent
                text: root.badge
                color: AppTheme.onAccent
                font.pixelSize: 11
                font.weight: Font.Bold
            }
        }
    }
}
