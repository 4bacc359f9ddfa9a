pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The settings: sections of items in cards; a switch flips in place, the currency item opens the
// picker, an item with a key opens its sheet (loaded from this folder when the controller names it).
Rectangle {
    id: root
    objectName: "settingsScreen"
    color: AppTheme.background

    readonly property real windowWidth: Window.window ? Window.window.width : width
    readonly property real pad: windowWidth >= AppTheme.wideWidth ? 24 : 16

    SettingsScreenController {
        id: ctl
        objectName: "settingsScreenController"
        onSheetRequested: (view, properties) => sheetLoader.setSource(view, properties)
        onCurrencyPickerRequested: currencyDialog.open()
    }

    // One sheet at a time; it is let go once it has closed.
    Loader {
        id: sheetLoader
        objectName: "settingsSheetLoader"
        onLoaded: {
            const sheet = item as Popup
            sheet.closed.connect(() => Qt.callLater(() => { if (sheetLoader.item === sheet) sheetLoader.source = "" }))
            // The payment methods' list hands over to the editor once it has closed.
            const methods = item as PaymentMethodsSheet
            if (methods) {
                const edit = methodId => Qt.callLater(() => sheetLoader.setSource("EditPaymentMethodSheet.qml",
                                                                                  { methodId: methodId }))
                methods.addRequested.connect(() => edit(""))
                methods.editRequested.connect(edit)
            }
            sheet.open()
        }
    }

    SettingsCurrencyDialog {
        id: currencyDialog
        ctl: ctl
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.implicitHeight + 2 * root.pad
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            x: root.pad
            y: root.pad
            width: flick.width - 2 * root.pad
            spacing: 8

            Label {
                Layout.fillWidth: true
                text: "Настройки"
                elide: Text.ElideRight
                font: AppTypography.displaySmall.font
                color: AppTheme.current.onSurface
            }

            Repeater {
                model: ctl.sections
                delegate: ColumnLayout {
                    id: section
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    Layout.topMargin: 12
                    spacing: 8

                    Label {
                        Layout.leftMargin: 4
                        text: String(section.modelData.title).toUpperCase()
                        font.family: AppTypography.labelSmall.font.family
                        font.pixelSize: AppTypography.labelSmall.font.pixelSize
                        font.weight: Font.DemiBold
                        font.letterSpacing: 1.2
                        color: AppTheme.current.mutedText
                    }
                    VXCard {
                        Layout.fillWidth: true
                        padding: 0
                        ColumnLayout {
                            spacing: 0
                            Repeater {
                                model: section.modelData.items
                                delegate: SettingsItemRow {
                                    required property var modelData
                                    required property int index
                                    Layout.fillWidth: true
                                    item: modelData
                                    divider: index > 0
                                    onTapped: ctl.tapItem(section.index, index)
                                    onToggled: ctl._handleToggle(modelData.key)
                                }
                            }
                        }
                    }
                }
            }

            Label {
                Layout.fillWidth: true
                Layout.topMargin: 16
                horizontalAlignment: Text.AlignHCenter
                text: "Velkaro Склад v0.1.0 MVP"
                font: AppTypography.bodySmall.font
                color: AppTheme.current.mutedText
            }
        }
    }
}
