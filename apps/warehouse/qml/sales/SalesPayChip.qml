import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem
import Velkaro.App

// One payment method to choose: its name and a QR or card icon; the chosen one in the accent colour.
AbstractButton {
    id: chip

    property string name
    property bool hasQr: false
    property bool selected: false
    readonly property color tint: selected ? AppTheme.primaryText : AppTheme.current.onSurface

    implicitHeight: 36
    leftPadding: 12
    rightPadding: 14
    background: Rectangle {
        radius: 18
        color: chip.selected ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12)
                             : AppTheme.current.chipBackground
        border.color: chip.selected ? AppTheme.primaryText : AppTheme.current.chipBorderColor
    }
    contentItem: Row {
        spacing: 6
        VXIcon { name: chip.hasQr ? "qr" : "card"; size: 18; color: chip.tint; anchors.verticalCenter: parent.verticalCenter }
        Label { text: chip.name; color: chip.tint; font: AppTypography.labelMedium.font; anchors.verticalCenter: parent.verticalCenter }
    }
}
