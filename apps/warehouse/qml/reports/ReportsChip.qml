import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem

// A type chip of the reports page, drawn as the period chips are.
AbstractButton {
    id: chip

    property bool selected: false

    implicitHeight: 36
    implicitWidth: implicitContentWidth + 28
    hoverEnabled: true

    background: Rectangle {
        radius: 18
        color: chip.selected ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.1)
                             : chip.hovered ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.04)
                                            : AppTheme.transparent
        border.width: 1
        border.color: chip.selected ? AppTheme.primary : AppTheme.current.outline
    }
    contentItem: Label {
        text: chip.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.family: AppTypography.labelLarge.font.family
        font.pixelSize: 13
        font.bold: chip.selected
        color: chip.selected ? AppTheme.primaryText : AppTheme.current.mutedText
    }
}
