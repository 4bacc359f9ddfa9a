import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem

// The heading over a group of a form's or a profile's rows, with an icon before it when `icon`
// names one.
RowLayout {
    id: header

    property string text
    property string icon
    property real iconSize: 16
    property color iconColor: AppTheme.primaryText

    spacing: 8
    VXIcon {
        visible: header.icon.length > 0
        name: header.icon
        size: header.iconSize
        color: header.iconColor
    }
    Label {
        text: header.text
        font: AppTypography.labelLarge.font
        color: AppTheme.current.onSurface
    }
}
