pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The order sheet of one table: the menu's dishes on the left (above on a narrow window), the order
// with its comment, total and actions on the right. Its state lives in the TableOrderSheetController
// it is opened with.
VXBottomSheet {
    id: sheet
    openShare: 0.85
    maxShare: 0.98
    closeBelow: 0.5

    property TableOrderSheetController order: null
    readonly property bool stacked: width < AppTheme.mediumWidth

    function openFor(controller) {
        if (!controller) return
        order = controller
        open()
    }

    onClosed: order = null

    Connections {
        target: sheet.order
        function onCloseRequested() { sheet.close() }
        function onPaymentFailed(message: string) { errorDialog.show(message) }
    }

    GridLayout {
        id: panes
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.bottomMargin: 12
        columns: sheet.stacked ? 1 : 2
        columnSpacing: 16
        rowSpacing: 12
        enabled: sheet.order !== null

        // The dish picker.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumWidth: 0
            Layout.preferredWidth: sheet.stacked ? -1 : (panes.width - panes.columnSpacing) * 3 / 5
            Layout.preferredHeight: sheet.stacked ? (panes.height - panes.rowSpacing) * 2 / 5 : -1
            spacing: 8

            Label {
                text: "Добавить блюда в заказ"
                font: AppTypography.labelLarge.font
                color: AppTheme.current.onSurface
            }
            BusyIndicator {
                visible: sheet.order !== null && sheet.order.dishesStatus === TableOrderSheetController.Loading
                running: visible
                Layout.alignment: Qt.AlignHCenter
            }
            Label {
                visible: sheet.order !== null && sheet.order.dishesStatus === TableOrderSheetController.Failed
                text: sheet.order ? sheet.order.dishesError : ""
                color: AppTheme.errorText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Label {
                objectName: "noDishes"
                visible: sheet.order !== null && sheet.order.dishesStatus === TableOrderSheetController.Ready
                         && dishGrid.count === 0
                text: "В меню нет активных блюд."
                color: AppTheme.current.mutedText
                font: AppTypography.bodyMedium.font
            }
            GridView {
                id: dishGrid
                objectName: "dishGrid"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                cellWidth: width / 2
                cellHeight: cellWidth / 1.5
                model: sheet.order ? sheet.order.dishes : []
                ScrollBar.vertical: ScrollBar {}
                delegate: Item {
                    id: dishCell
                    required property int index
                    required property var modelData
                    width: dishGrid.cellWidth
                    height: dishGrid.cellHeight
                    VXCard {
                        objectName: "dishCard" + dishCell.index
                        anchors.fill: parent
                        anchors.margins: 4
                        padding: 10
                        tapAction: () => sheet.order.addDish(dishCell.index)
                        ColumnLayout {
                            spacing: 4
                            Label {
                                Layout.fillWidth: true
                                text: dishCell.modelData.name
                                font: AppTypography.labelLarge.font
                                color: AppTheme.current.onSurface
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                            }
                            Label {
                                text: dishCell.modelData.priceText
                                font: AppTypography.bodyMedium.font
                                color: AppTheme.primaryText
                            }
                        }
                    }
                }
            }
        }

        // The order panel.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumWidth: 0
            Layout.preferredWidth: sheet.stacked ? -1 : (panes.width - panes.columnSpacing) * 2 / 5
            Layout.preferredHeight: sheet.stacked ? (panes.height - panes.rowSpacing) * 3 / 5 : -1
            spacing: 8

            RowLayout {
                Layout.fillWidth: true
                Label {
                    objectName: "orderTitle"
                    text: sheet.order ? sheet.order.title : ""
                    font: AppTypography.headlineSmall.font
                    color: AppTheme.current.onSurface
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                }
                RoundButton {
                    objectName: "closeSheetButton"
                    flat: true
                    implicitWidth: 40
                    implicitHeight: 40
                    onClicked: sheet.close()
                    contentItem: VXIcon { name: "close"; size: 22; color: AppTheme.current.mutedText }
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: 60
                BusyIndicator {
                    anchors.centerIn: parent
                    visible: sheet.order !== null && sheet.order.busy
                    running: visible
                }
                Label {
                    objectName: "emptyOrder"
                    anchors.centerIn: parent
                    visible: sheet.order !== null && !sheet.order.busy && lineList.count === 0
                    text: "Заказ пуст."
                    color: AppTheme.current.mutedText
                    font: AppTypography.bodyMedium.font
                }
                ListView {
                    id: lineList
                    objectName: "orderLines"
                    anchors.fill: parent
                    visible: sheet.order !== null && !sheet.order.busy
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: sheet.order ? sheet.order.lines : []
                    ScrollBar.vertical: ScrollBar {}
                    delegate: ColumnLayout {
                        id: lineRow
                        required property int index
                        required property var modelData
                        width: lineList.width
                        spacing: 0
                        RowLayout {
                            Layout.fillWidth: true
                            Layout.topMargin: 6
                            Layout.bottomMargin: 6
                            spacing: 4
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 0
                                Label {
                                    Layout.fillWidth: true
                                    text: lineRow.modelData.name
                                    font.family: AppTypography.bodyMedium.font.family
                                    font.pixelSize: AppTypography.bodyMedium.font.pixelSize
                                    font.bold: true
                                    color: AppTheme.current.onSurface
                                    elide: Text.ElideRight
                                }
                                Label {
                                    text: lineRow.modelData.detailText
                                    font: AppTypography.bodySmall.font
                                    color: AppTheme.current.mutedText
                                }
                            }
                            RoundButton {
                                objectName: "minusButton"
                                flat: true
                                implicitWidth: 36
                                implicitHeight: 36
                                onClicked: sheet.order.changeQuantity(lineRow.index, -1)
                                contentItem: VXIcon { name: "remove"; size: 18; color: AppTheme.current.onSurface }
                            }
                            Label {
                                objectName: "lineQuantity"
                                text: lineRow.modelData.quantity
                                font: AppTypography.labelLarge.font
                                color: AppTheme.current.onSurface
                                horizontalAlignment: Text.AlignHCenter
                                Layout.minimumWidth: 20
                            }
                            RoundButton {
                                objectName: "plusButton"
                                flat: true
                                implicitWidth: 36
                                implicitHeight: 36
                                onClicked: sheet.order.changeQuantity(lineRow.index, 1)
                                contentItem: VXIcon { name: "add"; size: 18; color: AppTheme.current.onSurface }
                            }
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            implicitHeight: 1
                            color: AppTheme.current.outline
                            opacity: 0.6
                        }
                    }
                }
            }

            TextField {
                objectName: "commentField"
                Layout.fillWidth: true
                placeholderText: "Комментарий к заказу..."
                text: sheet.order ? sheet.order.comment : ""
                onTextEdited: if (sheet.order) sheet.order.comment = text
            }

            RowLayout {
                Layout.fillWidth: true
                Label {
                    text: "Итого к оплате:"
                    font: AppTypography.bodyLarge.font
                    color: AppTheme.current.onSurface
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "orderTotal"
                    text: sheet.order ? sheet.order.totalText : ""
                    font: AppTypography.headlineSmall.font
                    color: AppTheme.primaryText
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                AbstractButton {
                    id: cancelButton
                    objectName: "cancelOrderButton"
                    visible: sheet.order !== null && sheet.order.hasOrder
                    Layout.fillWidth: true
                    implicitHeight: 48
                    enabled: sheet.order !== null && sheet.order.canCancel
                    opacity: enabled ? 1 : 0.5
                    onClicked: cancelDialog.ask(sheet.order.tableLabel)
                    background: Rectangle {
                        radius: 12
                        color: cancelButton.down ? Qt.rgba(AppTheme.errorText.r, AppTheme.errorText.g, AppTheme.errorText.b, 0.12) : AppTheme.transparent
                        border.width: 1.5
                        border.color: AppTheme.errorText
                    }
                    contentItem: Label {
                        text: "Удалить"
                        font: AppTypography.labelLarge.font
                        color: AppTheme.errorText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }
                VXButton {
                    objectName: "sendOrderButton"
                    Layout.fillWidth: true
                    text: "На кухню"
                    icon: "send"
                    enabled: sheet.order !== null && sheet.order.canSend
                    action: () => sheet.order.send()
                }
            }
            VXButton {
                objectName: "payOrderButton"
                visible: sheet.order !== null && sheet.order.hasOrder
                Layout.fillWidth: true
                text: "Оплатить заказ"
                icon: "payments"
                enabled: sheet.order !== null && sheet.order.canPay
                action: () => paymentDialog.ask(sheet.order.tableLabel, sheet.order.paymentAmountText)
            }
            Label {
                objectName: "payHint"
                visible: text.length > 0
                text: sheet.order ? sheet.order.payHint : ""
                font: AppTypography.bodySmall.font
                color: AppTheme.warningText
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }
    }

    TableOrderCancelDialog {
        id: cancelDialog
        onConfirmed: if (sheet.order) sheet.order.cancelOrder()
    }
    TableOrderPaymentDialog {
        id: paymentDialog
        onConfirmed: method => { if (sheet.order) sheet.order.pay(method) }
    }
    TableOrderErrorDialog {
        id: errorDialog
    }
}
