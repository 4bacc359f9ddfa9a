import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem

// One section of the help: its icon and title, highlighted when chosen. In the phone's strip it is as
// wide as its title; in the computer's list it fills the column.
AbstractButton {
    id: tab
    objectName: "helpCategoryTab"

    property var category: ({})
    property bool selected: false
    property bool compact: false
    signal chosen()

    leftPadding: 14
    rightPadding: 14
    implicitWidth: compact ? implicitContentWidth + leftPadding + rightPadding : 260
    implicitHeight: compact ? 40 : 46
    onClicked: tab.chosen()

    background: Rectangle {
        radius: tab.compact ? height / 2 : 12
        color: tab.selected ? AppTheme.primary : (tab.hovered ? AppTheme.current.surfaceContainerHighest : AppTheme.transparent)
        border.width: tab.compact && !tab.selected ? 1 : 0
        border.color: AppTheme.current.outline
    }

    contentItem: Row {
        spacing: 10
        VXIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: tab.category.icon ?? ""
            size: 20
            color: tab.selected ? AppTheme.onAccent : AppTheme.current.mutedText
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: tab.category.title ?? ""
            font: tab.selected ? AppTypography.labelLarge.font : AppTypography.bodyMedium.font
            color: tab.selected ? AppTheme.onAccent : AppTheme.current.onSurface
        }
    }
}
