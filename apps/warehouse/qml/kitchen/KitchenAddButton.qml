import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem

// The floating, extended add button of the café's lists.
AbstractButton {
    id: button

    implicitHeight: 52
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    leftPadding: 20
    rightPadding: 20
    background: Rectangle {
        radius: 16
        color: button.down ? Qt.darker(AppTheme.primary, 1.15)
                           : button.hovered ? Qt.lighter(AppTheme.primary, 1.08) : AppTheme.primary
    }
    contentItem: RowLayout {
        spacing: 10
        VXIcon { name: "add"; size: 22; color: AppTheme.onAccent }
        Label {
            text: button.text
            color: AppTheme.onAccent
            font: AppTypography.labelLarge.font
        }
    }
}
