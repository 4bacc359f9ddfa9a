import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The Bluetooth printer chooser as the receipt settings hold it, over the scene's printer search.
Rectangle {
    id: root
    objectName: "printerChooserScene"
    color: AppTheme.background

    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.accent: AppTheme.primary
    Material.primary: AppTheme.primary
    Material.background: AppTheme.background
    Material.foreground: AppTheme.foreground

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        clip: true

        ColumnLayout {
            id: column
            x: 24
            y: 24
            width: Math.min(root.width - 48, 560)
            spacing: 12

            Label {
                text: "Принтер чеков"
                font.pixelSize: 18
                font.weight: Font.DemiBold
                color: AppTheme.current.onSurface
            }
            ThermalPrinterSelector {
                Layout.fillWidth: true
            }
        }
    }
}
