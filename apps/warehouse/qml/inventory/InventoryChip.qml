import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem

// A rounded chip of the product screen (categories, sort keys), highlighted when selected.
AbstractButton {
    id: root

    property bool selected: false
    property string tooltip: ""

    implicitHeight: 34
    implicitWidth: (contentItem ? contentItem.implicitWidth : 0) + 28
    hoverEnabled: true

    ToolTip.visible: root.tooltip.length > 0 && root.hovered
    ToolTip.text: root.tooltip
    ToolTip.delay: 500

    background: Rectangle {
        radius: 17
        color: root.selected ? AppTheme.primary : AppTheme.current.surface
        border.width: root.selected ? 0 : 1
        border.color: AppTheme.current.outline
        opacity: root.down ? 0.8 : 1
    }
    contentItem: Label {
        text: root.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font: AppTypography.labelLarge.font
        color: root.selected ? AppTheme.onAccent : AppTheme.current.onSurface
    }
}
