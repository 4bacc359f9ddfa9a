import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The location picker as a form holds it: empty, and opened on a known place.
Rectangle {
    id: root
    objectName: "mapPickerScene"
    color: AppTheme.background

    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.accent: AppTheme.primary
    Material.primary: AppTheme.primary
    Material.background: AppTheme.background
    Material.foreground: AppTheme.foreground

    readonly property bool wide: width >= 900
    property string reported: "—"

    Flickable {
        anchors.fill: parent
        contentHeight: layout.implicitHeight + 48
        clip: true

        GridLayout {
            id: layout
            x: 24
            y: 24
            width: root.width - 48
            columns: root.wide ? 2 : 1
            columnSpacing: 24
            rowSpacing: 12

            Label {
                text: "Новое место"
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: AppTheme.foreground
            }
            Label {
                visible: root.wide
                text: "Склад на карте"
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: AppTheme.foreground
            }
            MapLocationPicker {
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                onLocationSelected: (latitude, longitude, address) =>
                    root.reported = latitude.toFixed(5) + ", " + longitude.toFixed(5) + (address ? " — " + address : "")
            }
            Label {
                visible: !root.wide
                text: "Склад на карте"
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: AppTheme.foreground
            }
            MapLocationPicker {
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                initialLatitude: 42.8746
                initialLongitude: 74.6122
                initialAddress: "проспект Чуй, Бишкек"
            }
            Label {
                Layout.columnSpan: root.wide ? 2 : 1
                text: "Выбрано: " + root.reported
                color: AppTheme.current.mutedText
            }
        }
    }
}
