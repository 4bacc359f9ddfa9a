pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The receipt and printer settings: the thermal chooser, the system printers (or a name typed by
// hand), a test print, the receipt's fields, width, copies and footer, and a preview that follows
// them. A printer choice is kept at once; the receipt settings only by "Сохранить".
VXBottomSheet {
    id: sheet
    objectName: "receiptPrinterSettingsSheet"

    readonly property ReceiptSettingsController settings: ctl
    readonly property themeData paperLook: AppTheme.lightTheme
    readonly property color ink: paperLook.secondaryText
    readonly property color faint: paperLook.mutedText

    openShare: 0.85
    maxShare: 0.95
    minShare: 0.5
    closeBelow: 0.4
    maxWidth: 760
    contentTop: 24

    ReceiptSettingsController {
        id: ctl
        objectName: "receiptSettingsCtl"
        onFinished: sheet.close()
    }

    component Heading: Label {
        font.pixelSize: 12
        font.weight: Font.DemiBold
        font.letterSpacing: 0.6
        color: AppTheme.current.mutedText
    }

    component PaperText: Label {
        font.family: "monospace"
        font.pixelSize: 11
        color: sheet.ink
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            x: 20
            width: scroller.width - 40
            spacing: 12

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    text: "Настройка чеков"
                    font: AppTypography.headlineSmall.font
                    color: AppTheme.current.onSurface
                }
                Label {
                    Layout.fillWidth: true
                    text: "Настройте принтер и содержимое чеков"
                    font: AppTypography.bodySmall.font
                    color: AppTheme.current.mutedText
                    wrapMode: Text.Wrap
                }
            }

            ThermalPrinterSelector { Layout.fillWidth: true }

            RowLayout {
                Layout.fillWidth: true
                Heading {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 0
                    text: "СИСТЕМНЫЕ ПРИНТЕРЫ (PDF / ОБЫЧНАЯ ПЕЧАТЬ)"
                    wrapMode: Text.Wrap
                }
                Button {
                    objectName: "refreshPrintersButton"
                    flat: true
                    onClicked: ctl.refreshPrinters()
                    contentItem: RowLayout {
                        spacing: 6
                        VXIcon { name: "refresh"; size: 18; color: AppTheme.primaryText }
                        Label { text: "Обновить"; color: AppTheme.primaryText }
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: printerBox.implicitHeight + 16
                radius: 12
                color: AppTheme.transparent
                border.color: AppTheme.current.outline

                ColumnLayout {
                    id: printerBox
                    x: 8
                    y: 8
                    width: parent.width - 16
                    spacing: 4

                    VXSpinner {
                        Layout.alignment: Qt.AlignHCenter
                        visible: ctl.printersLoading
                        color: AppTheme.primary
                        implicitWidth: 24
                        implicitHeight: 24
                    }
                    ColumnLayout {
                        objectName: "printersError"
                        visible: ctl.printersError !== ""
                        Layout.fillWidth: true
                        Label { text: "Ошибка загрузки принтеров"; color: AppTheme.errorText; font.weight: Font.DemiBold }
                        Label {
                            Layout.fillWidth: true
                            text: ctl.printersError
                            wrapMode: Text.Wrap
                            color: AppTheme.errorText
                        }
                    }
                    Repeater {
                        model: ctl.systemPrinters
                        ItemDelegate {
                            id: printerRow
                            required property var modelData
                            objectName: "systemPrinterRow"
                            Layout.fillWidth: true
                            highlighted: printerRow.modelData.chosen
                            onClicked: ctl.chooseSystemPrinter(printerRow.modelData.name)
                            contentItem: RowLayout {
                                spacing: 12
                                VXIcon {
                                    name: "print"
                                    size: 22
                                    color: printerRow.modelData.saved ? AppTheme.primaryText : AppTheme.current.mutedText
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 0
                                    Label {
                                        Layout.fillWidth: true
                                        text: printerRow.modelData.name
                                        font.weight: printerRow.modelData.saved ? Font.DemiBold : Font.Normal
                                        elide: Text.ElideRight
                                        color: AppTheme.current.onSurface
                                    }
                                    Label {
                                        Layout.fillWidth: true
                                        text: printerRow.modelData.subtitle
                                        font: AppTypography.bodySmall.font
                                        elide: Text.ElideMiddle
                                        color: AppTheme.current.mutedText
                                    }
                                }
                                RadioButton {
                                    checked: printerRow.modelData.chosen
                                    onClicked: ctl.chooseSystemPrinter(printerRow.modelData.name)
                                }
                            }
                        }
                    }
                    ColumnLayout {
                        objectName: "manualPrinter"
                        visible: ctl.manualEntry
                        Layout.fillWidth: true
                        spacing: 6
                        RowLayout {
                            spacing: 8
                            VXIcon { name: "warning"; size: 20; color: AppTheme.warningText }
                            Label { text: "Автоматический поиск не дал результатов."; color: AppTheme.current.onSurface }
                        }
                        Label {
                            Layout.fillWidth: true
                            text: "Введите точное системное имя принтера (например: Microsoft Print to PDF, Xprinter XP-58):"
                            wrapMode: Text.Wrap
                            font: AppTypography.bodySmall.font
                            color: AppTheme.current.mutedText
                        }
                        TextField {
                            id: manualName
                            objectName: "manualPrinterField"
                            Layout.fillWidth: true
                            placeholderText: "Имя принтера"
                            Component.onCompleted: text = ctl.savedPrinterName
                            onTextEdited: ctl.setManualPrinterName(text)
                        }
                    }
                }
            }

            VXButton {
                objectName: "testPrintButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 48
                variant: VXButtonVariant.Outlined
                icon: "print"
                text: "Тестовая печать на принтер"
                action: () => ctl.testPrint()
            }

            Heading { Layout.topMargin: 8; text: "ПОЛЯ ЧЕКА" }
            Repeater {
                model: ctl.fields
                RowLayout {
                    id: toggleRow
                    required property var modelData
                    Layout.fillWidth: true
                    Label { Layout.fillWidth: true; text: toggleRow.modelData.label; color: AppTheme.current.onSurface }
                    Switch {
                        objectName: "field_" + toggleRow.modelData.key
                        checked: toggleRow.modelData.on
                        onToggled: ctl.setField(toggleRow.modelData.key, checked)
                    }
                }
            }

            Heading { Layout.topMargin: 8; text: "ШИРИНА ЧЕКА" }
            RowLayout {
                Layout.fillWidth: true
                spacing: 0
                Repeater {
                    model: [58, 80]
                    Button {
                        id: segment
                        required property int modelData
                        objectName: "width" + modelData
                        Layout.fillWidth: true
                        checkable: true
                        checked: ctl.paperWidth === segment.modelData
                        highlighted: checked
                        text: segment.modelData + " мм"
                        onClicked: ctl.paperWidth = segment.modelData
                    }
                }
            }

            Heading { Layout.topMargin: 8; text: "КОЛИЧЕСТВО КОПИЙ ЧЕКА" }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 16
                RoundButton {
                    objectName: "copiesMinus"
                    enabled: ctl.canDecreaseCopies
                    onClicked: ctl.decreaseCopies()
                    contentItem: VXIcon { name: "minus"; size: 20; color: AppTheme.current.onSurface; opacity: parent.enabled ? 1 : 0.35 }
                }
                Label {
                    objectName: "copiesLabel"
                    Layout.preferredWidth: 40
                    horizontalAlignment: Text.AlignHCenter
                    text: ctl.copies
                    font.pixelSize: 20
                    font.bold: true
                    color: AppTheme.current.onSurface
                }
                RoundButton {
                    objectName: "copiesPlus"
                    enabled: ctl.canIncreaseCopies
                    onClicked: ctl.increaseCopies()
                    contentItem: VXIcon { name: "plus"; size: 20; color: AppTheme.current.onSurface; opacity: parent.enabled ? 1 : 0.35 }
                }
            }

            Heading { Layout.topMargin: 8; text: "АВТООТРЕЗЧИК" }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: cutterNote.implicitHeight + 24
                radius: 12
                color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.10)
                RowLayout {
                    id: cutterNote
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 10
                    VXIcon { Layout.alignment: Qt.AlignTop; name: "content_cut"; size: 20; color: AppTheme.primaryText }
                    Label {
                        Layout.fillWidth: true
                        text: "Включите \"Auto cut (Report / End of Document)\" в Панели управления Windows -> Свойства вашего принтера -> Настройки устройства."
                        wrapMode: Text.Wrap
                        font: AppTypography.bodySmall.font
                        color: AppTheme.current.onSurface
                    }
                }
            }

            Heading { Layout.topMargin: 8; text: "НИЖНИЙ ТЕКСТ" }
            TextField {
                objectName: "footerField"
                Layout.fillWidth: true
                placeholderText: "Спасибо за покупку!"
                text: ctl.footer
                onTextEdited: ctl.footer = text
            }

            Heading { Layout.topMargin: 8; text: "ПРЕДПРОСМОТР" }
            Item {
                Layout.fillWidth: true
                implicitHeight: paper.height + 16
                VXGlow {
                    x: paper.x
                    y: paper.y + 2
                    width: paper.width
                    height: paper.height
                    glowRadius: 8
                    cornerRadius: 12
                    color: AppTheme.shadow
                }
                Rectangle {
                    id: paper
                    objectName: "receiptPreview"
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 4
                    width: ctl.previewWidth
                    height: previewColumn.implicitHeight + 24
                    radius: 4
                    color: sheet.paperLook.surface

                    ColumnLayout {
                        id: previewColumn
                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: 2
                        Repeater {
                            model: ctl.previewLines
                            // One line of the sample receipt; its kind picks what shows.
                            Item {
                                id: pl
                                required property var modelData
                                readonly property string kind: modelData.kind
                                readonly property bool pair: kind === "row" || kind === "total"
                                readonly property bool centred: kind === "title" || kind === "center"
                                                                || kind === "footer" || kind === "brand"
                                Layout.fillWidth: true
                                implicitHeight: kind === "logo" ? 64 : pair ? pairRow.implicitHeight : single.implicitHeight

                                PaperText {
                                    id: single
                                    objectName: "previewText"
                                    visible: !pl.pair && pl.kind !== "logo"
                                    width: parent.width
                                    text: pl.modelData.text
                                    horizontalAlignment: pl.centred ? Text.AlignHCenter : Text.AlignLeft
                                    font.pixelSize: pl.kind === "title" || pl.kind === "brand" ? 14
                                                    : pl.kind === "center" || pl.kind === "footer" ? 10 : 11
                                    font.bold: pl.kind === "title" || pl.kind === "brand"
                                    color: pl.kind === "separator" ? sheet.faint : sheet.ink
                                    clip: pl.kind === "separator"
                                    wrapMode: pl.kind === "separator" ? Text.NoWrap : Text.Wrap
                                }
                                RowLayout {
                                    id: pairRow
                                    visible: pl.pair
                                    width: parent.width
                                    spacing: 6
                                    PaperText {
                                        Layout.fillWidth: true
                                        text: pl.modelData.text
                                        elide: Text.ElideRight
                                        font.bold: pl.kind === "total"
                                    }
                                    PaperText {
                                        text: pl.modelData.amount
                                        font.bold: pl.kind === "total"
                                    }
                                }
                                Image {
                                    id: logo
                                    visible: pl.kind === "logo"
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    y: 2
                                    width: 60
                                    height: 60
                                    source: pl.kind === "logo" ? "qrc:/velkaro/receipt/images/logo_square.png" : ""
                                    fillMode: Image.PreserveAspectFit
                                    sourceSize.width: 120
                                    sourceSize.height: 120
                                }
                                VXIcon {
                                    anchors.centerIn: logo
                                    visible: pl.kind === "logo" && logo.status === Image.Error
                                    name: "receipt"
                                    size: 40
                                    color: sheet.faint
                                }
                            }
                        }
                    }
                }
            }

            VXButton {
                objectName: "saveReceiptButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 52
                Layout.topMargin: 8
                icon: "save"
                text: "Сохранить"
                action: () => ctl.save()
            }
        }
    }
}
