pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The invoice of the new transfer: destination, valuation, lines, comment, total and "Отправить".
// The same on the side and in the sheet.
Item {
    id: pane
    objectName: "transferInvoicePane"

    required property TransferScreenController ctl
    property bool compact: false
    readonly property bool hasLines: ctl.lineCount > 0

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: pane.compact ? 12 : 16
        spacing: pane.compact ? 8 : 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            VXIcon { name: "swap"; size: 22; color: AppTheme.primaryText }
            Label {
                text: "Накладная перемещения"
                font: pane.compact ? AppTypography.labelLarge.font : AppTypography.headlineSmall.font
                color: AppTheme.current.onSurface
                Layout.fillWidth: true
                elide: Text.ElideRight
            }
            Label {
                objectName: "pieceCount"
                visible: pane.hasLines
                text: pane.ctl.pieceCount + " шт"
                font: AppTypography.labelLarge.font
                color: AppTheme.current.mutedText
            }
        }

        ColumnLayout {
            objectName: "emptyInvoice"
            visible: !pane.hasLines
            Layout.fillWidth: true
            Layout.fillHeight: true
            Item { Layout.fillHeight: true }
            VXIcon { Layout.alignment: Qt.AlignHCenter; name: "swap"; size: 56; color: AppTheme.current.mutedText }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: "Добавьте товары для перемещения"
                font: AppTypography.bodyMedium.font
                color: AppTheme.current.mutedText
            }
            Item { Layout.fillHeight: true }
        }

        Flickable {
            id: scroller
            visible: pane.hasLines
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            contentWidth: width
            contentHeight: body.implicitHeight
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: body
                width: scroller.width
                spacing: pane.compact ? 8 : 12

                Label {
                    text: "Куда отправить"
                    font: AppTypography.labelLarge.font
                    color: AppTheme.current.onSurface
                }
                BusyIndicator {
                    visible: pane.ctl.destinationStatus === TransferScreenController.Loading
                    running: visible
                    Layout.preferredWidth: 24
                    Layout.preferredHeight: 24
                }
                Label {
                    visible: pane.ctl.destinationStatus === TransferScreenController.Failed
                    text: pane.ctl.destinationError
                    color: AppTheme.errorText
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Rectangle {
                    objectName: "noDestinations"
                    visible: pane.ctl.destinationStatus === TransferScreenController.Ready
                             && pane.ctl.destinationNames.length === 0
                    Layout.fillWidth: true
                    implicitHeight: 44
                    radius: 10
                    color: Qt.rgba(AppTheme.warning.r, AppTheme.warning.g, AppTheme.warning.b, 0.12)
                    border.color: Qt.rgba(AppTheme.warning.r, AppTheme.warning.g, AppTheme.warning.b, 0.5)
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        spacing: 8
                        VXIcon { name: "warning"; size: 18; color: AppTheme.warningText }
                        Label {
                            text: "Нет доступных складов"
                            color: AppTheme.warningText
                            font: AppTypography.labelLarge.font
                            Layout.fillWidth: true
                        }
                    }
                }
                ComboBox {
                    id: destination
                    objectName: "destinationPicker"
                    visible: pane.ctl.destinationStatus === TransferScreenController.Ready
                             && pane.ctl.destinationNames.length > 0
                    Layout.fillWidth: true
                    model: pane.ctl.destinationNames
                    currentIndex: pane.ctl.destinationIndex
                    displayText: currentIndex < 0 ? "Выберите склад" : currentText
                    onActivated: index => pane.ctl.setDestination(index)
                }

                Label {
                    text: "Тип перемещения"
                    font: AppTypography.labelLarge.font
                    color: AppTheme.current.onSurface
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    Repeater {
                        model: ["Себестоимость", "Цена продажи", "Простое"]
                        delegate: AbstractButton {
                            id: chip
                            required property int index
                            required property string modelData
                            readonly property bool selected: pane.ctl.pricingMode === index
                            objectName: "pricingChip" + index
                            Layout.fillWidth: true
                            implicitHeight: 36
                            onClicked: pane.ctl.setPricingMode(index)
                            background: Rectangle {
                                radius: 18
                                color: chip.selected ? AppTheme.current.chipSelectedColor : AppTheme.current.chipBackground
                                border.color: chip.selected ? AppTheme.primary : AppTheme.current.chipBorderColor
                            }
                            contentItem: Label {
                                text: chip.modelData
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                elide: Text.ElideRight
                                font: AppTypography.labelMedium.font
                                color: chip.selected ? AppTheme.primaryText : AppTheme.current.chipLabelColor
                            }
                        }
                    }
                }
                Label {
                    objectName: "pricingNote"
                    text: pane.ctl.pricingNote
                    font.italic: true
                    font.pixelSize: 12
                    color: AppTheme.current.mutedText
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }

                Repeater {
                    model: pane.ctl.lines
                    delegate: ColumnLayout {
                        id: row
                        required property int index
                        required property string name
                        required property string detail
                        required property int quantity
                        Layout.fillWidth: true
                        spacing: 6
                        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.current.dividerColor }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 6
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Label {
                                    text: row.name
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    font: AppTypography.labelLarge.font
                                    color: AppTheme.current.onSurface
                                    Layout.fillWidth: true
                                }
                                Label {
                                    text: row.detail
                                    elide: Text.ElideRight
                                    font.pixelSize: 12
                                    color: AppTheme.current.mutedText
                                    Layout.fillWidth: true
                                }
                            }
                            QtyButton { iconName: "minus"; onClicked: pane.ctl.decrement(row.index) }
                            Label {
                                text: row.quantity
                                horizontalAlignment: Text.AlignHCenter
                                Layout.minimumWidth: 28
                                font: AppTypography.labelLarge.font
                                color: AppTheme.current.onSurface
                            }
                            QtyButton { iconName: "plus"; onClicked: pane.ctl.increment(row.index) }
                            ToolButton {
                                implicitWidth: 32
                                implicitHeight: 32
                                onClicked: pane.ctl.removeLine(row.index)
                                contentItem: Item {
                                    VXIcon { anchors.centerIn: parent; name: "close"; size: 16; color: AppTheme.errorText }
                                }
                            }
                        }
                    }
                }

                TextField {
                    objectName: "commentField"
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    placeholderText: "Комментарий к перемещению"
                    onTextEdited: pane.ctl.setComment(text)
                }
            }
        }

        ColumnLayout {
            objectName: "invoiceFooter"
            visible: pane.hasLines
            Layout.fillWidth: true
            spacing: 8
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.current.dividerColor }
            RowLayout {
                Layout.fillWidth: true
                Label {
                    objectName: "footerLabel"
                    text: pane.ctl.footerLabel
                    font: AppTypography.labelLarge.font
                    color: AppTheme.current.onSurface
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "footerAmount"
                    visible: text.length > 0
                    text: pane.ctl.footerAmount
                    font.pixelSize: pane.compact ? 16 : 20
                    font.weight: Font.Bold
                    color: AppTheme.primaryText
                }
            }
            Button {
                id: sendButton
                objectName: "sendButton"
                Layout.fillWidth: true
                enabled: pane.ctl.canSend
                onClicked: pane.ctl.send()
                SnackBarClearance { anchors.fill: parent }
                background: Rectangle {
                    implicitHeight: 48
                    radius: 12
                    color: sendButton.pressed ? AppTheme.successPressed : AppTheme.success
                    opacity: sendButton.enabled ? 1 : 0.45
                }
                contentItem: Item {
                    implicitHeight: 24
                    Row {
                        spacing: 8
                        anchors.centerIn: parent
                        BusyIndicator {
                            visible: pane.ctl.sending
                            running: visible
                            width: 22
                            height: 22
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        VXIcon {
                            visible: !pane.ctl.sending
                            name: "send"
                            size: 20
                            color: AppTheme.onAccent
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Label {
                            text: "Отправить"
                            color: AppTheme.onAccent
                            font: AppTypography.labelLarge.font
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }
        }
    }
}
