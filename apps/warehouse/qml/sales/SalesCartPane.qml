pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The receipt side of the point of sale: the lines, the client and the sale on debt, the comment and
// photos, the discount, the payment method with the cash received, and "Оплатить". The same pane
// stands beside the catalogue and in the cart sheet; each showing starts with empty fields.
Item {
    id: pane
    objectName: "salesCartPane"

    readonly property real windowWidth: Window.window ? Window.window.width : width
    readonly property bool compact: windowWidth < AppTheme.wideWidth
    readonly property int gap: compact ? 8 : 16
    readonly property bool hasLines: paneCtl.lineCount > 0
    // The received field is made empty whenever it comes into view.
    readonly property bool receivedShown: hasLines && !paneCtl.debt && paneCtl.showReceived

    // The cart sheet of a narrow window closes with the receipt dialog.
    signal closeRequested()

    onHasLinesChanged: if (hasLines) comment.clear()
    onReceivedShownChanged: if (receivedShown) received.clear()

    SalesCartPaneController {
        id: paneCtl
        objectName: "cartPaneController"
        onQrRequested: (name, url) => qrDialog.show(name, url)
        // Opened only once the sale has been posted.
        onReceiptReady: receiptDialog.show(paneCtl.receiptDialog)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            objectName: "cartHeader"
            Layout.fillWidth: true
            Layout.margins: pane.gap
            spacing: 8
            VXIcon { name: "cart"; size: pane.compact ? 20 : 24; color: AppTheme.primaryText }
            Label {
                text: "Чек"
                font: pane.compact ? AppTypography.labelLarge.font : AppTypography.headlineSmall.font
                color: AppTheme.current.onSurface
            }
            Label {
                visible: pane.hasLines
                text: paneCtl.lineCountText
                font: AppTypography.bodySmall.font
                color: AppTheme.current.mutedText
            }
            Item { Layout.fillWidth: true }
            ToolButton {
                objectName: "saveDraft"
                visible: pane.hasLines
                ToolTip.visible: hovered
                ToolTip.text: "Сохранить"
                onClicked: paneCtl.saveDraft()
                contentItem: Item { VXIcon { anchors.centerIn: parent; name: "save"; size: 20; color: AppTheme.current.onSurface } }
            }
            ToolButton {
                objectName: "clearCart"
                visible: pane.hasLines
                ToolTip.visible: hovered
                ToolTip.text: "Очистить"
                onClicked: paneCtl.clearCart()
                contentItem: Item { VXIcon { anchors.centerIn: parent; name: "delete"; size: 20; color: AppTheme.errorText } }
            }
        }

        Item {
            objectName: "emptyCart"
            visible: !pane.hasLines
            Layout.fillWidth: true
            Layout.fillHeight: true
            Column {
                anchors.centerIn: parent
                spacing: 8
                VXIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "add_cart"; size: 64
                            color: AppTheme.current.mutedText }
                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Добавьте товары"
                    font: AppTypography.bodyLarge.font
                    color: AppTheme.current.mutedText
                }
            }
        }

        Flickable {
            id: body
            objectName: "cartBody"
            visible: pane.hasLines
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentHeight: column.implicitHeight + pane.gap
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: column
                x: pane.gap
                width: body.width - 2 * pane.gap
                spacing: pane.compact ? 8 : 10

                // Client selector
                Rectangle {
                    objectName: "clientSelector"
                    Layout.fillWidth: true
                    implicitHeight: 56
                    radius: 12
                    color: AppTheme.current.cardColor
                    border.color: AppTheme.current.cardBorderColor
                    MouseArea { anchors.fill: parent; onClicked: clientPicker.open() }
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 10
                        anchors.rightMargin: 6
                        spacing: 10
                        Rectangle {
                            implicitWidth: 36
                            implicitHeight: 36
                            radius: 18
                            color: paneCtl.hasClient ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.14)
                                                     : AppTheme.current.surfaceContainerHighest
                            VXIcon {
                                anchors.centerIn: parent
                                name: paneCtl.hasClient ? "person" : "person_add"
                                size: 20
                                color: paneCtl.hasClient ? AppTheme.primaryText : AppTheme.current.mutedText
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Label {
                                Layout.fillWidth: true
                                text: paneCtl.hasClient ? paneCtl.clientName : "Выбрать клиента"
                                elide: Text.ElideRight
                                font.pixelSize: AppTypography.bodyLarge.size
                                font.weight: paneCtl.hasClient ? Font.Bold : Font.Normal
                                color: paneCtl.hasClient ? AppTheme.current.onSurface : AppTheme.current.mutedText
                            }
                            Label {
                                visible: paneCtl.hasClient
                                text: paneCtl.clientTypeText
                                font: AppTypography.bodySmall.font
                                color: AppTheme.current.mutedText
                            }
                        }
                        ToolButton {
                            objectName: "clearClient"
                            visible: paneCtl.hasClient
                            onClicked: paneCtl.clearClient()
                            contentItem: Item { VXIcon { anchors.centerIn: parent; name: "close"; size: 18; color: AppTheme.current.mutedText } }
                        }
                        VXIcon { visible: !paneCtl.hasClient; name: "chevron_right"; size: 20; color: AppTheme.current.mutedText }
                    }
                }

                RowLayout {
                    objectName: "debtRow"
                    visible: paneCtl.hasClient
                    Layout.fillWidth: true
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label { text: "Оформить в долг"; font: AppTypography.labelLarge.font; color: AppTheme.current.onSurface }
                        Label { text: paneCtl.debtSubtitle; font: AppTypography.bodySmall.font; color: AppTheme.current.mutedText
                                Layout.fillWidth: true; elide: Text.ElideRight }
                    }
                    Switch {
                        objectName: "debtSwitch"
                        checked: paneCtl.debt
                        onToggled: paneCtl.setDebt(checked)
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    TextField {
                        id: comment
                        objectName: "commentField"
                        Layout.fillWidth: true
                        placeholderText: "Комментарий..."
                        leftPadding: 38
                        onTextEdited: paneCtl.setComment(text)
                        VXIcon {
                            anchors.left: parent.left
                            anchors.leftMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                            name: "comment"
                            size: 18
                            color: paneCtl.hasComment ? AppTheme.primaryText : AppTheme.current.mutedText
                        }
                    }
                    ToolButton {
                        objectName: "attachPhotos"
                        ToolTip.visible: hovered
                        ToolTip.text: "Прикрепить фото"
                        onClicked: photoPicker.open()
                        background: Rectangle {
                            implicitWidth: 40
                            implicitHeight: 40
                            radius: 10
                            color: paneCtl.hasPhotos ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.14)
                                                     : AppTheme.transparent
                        }
                        contentItem: Item {
                            VXIcon { anchors.centerIn: parent; name: "attach"; size: 20
                                        color: paneCtl.hasPhotos ? AppTheme.primaryText : AppTheme.current.mutedText }
                        }
                    }
                }

                Repeater {
                    model: paneCtl.lines
                    SalesCartLineTile {
                        Layout.fillWidth: true
                        ctl: paneCtl
                        onExecutorRequested: key => executorPicker.openFor(key)
                    }
                }

                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.current.dividerColor }
                RowLayout {
                    Layout.fillWidth: true
                    Label { text: paneCtl.subtotalLabel; font: AppTypography.bodyMedium.font; color: AppTheme.current.mutedText
                            Layout.fillWidth: true }
                    Label { objectName: "subtotal"; text: paneCtl.subtotalText; font: AppTypography.labelLarge.font
                            color: AppTheme.current.onSurface }
                }
                RowLayout {
                    Layout.fillWidth: true
                    ItemDelegate {
                        objectName: "discountButton"
                        Layout.fillWidth: true
                        leftPadding: 0
                        onClicked: discountDialog.open()
                        contentItem: RowLayout {
                            spacing: 6
                            VXIcon { name: "percent"; size: 18; color: AppTheme.primaryText }
                            Label { objectName: "discountLabel"; text: paneCtl.discountLabel; color: AppTheme.primaryText
                                    font: AppTypography.labelLarge.font; Layout.fillWidth: true; elide: Text.ElideRight }
                        }
                    }
                    Label {
                        visible: paneCtl.discountAmountText.length > 0
                        text: paneCtl.discountAmountText
                        font: AppTypography.labelLarge.font
                        color: AppTheme.successText
                    }
                }

                // Payment: hidden while the sale goes on the client's debt.
                Flickable {
                    objectName: "payChips"
                    visible: !paneCtl.debt && paneCtl.chips.length > 0
                    Layout.fillWidth: true
                    implicitHeight: 40
                    contentWidth: chipRow.implicitWidth
                    flickableDirection: Flickable.HorizontalFlick
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    Row {
                        id: chipRow
                        spacing: 8
                        Repeater {
                            model: paneCtl.chips
                            SalesPayChip {
                                required property var modelData
                                name: modelData.name
                                hasQr: modelData.hasQr
                                selected: modelData.selected
                                onClicked: paneCtl.tapChip(modelData.id)
                            }
                        }
                    }
                }
                RowLayout {
                    objectName: "receivedRow"
                    visible: pane.receivedShown
                    Layout.fillWidth: true
                    spacing: 8
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        spacing: 0
                        Label { text: paneCtl.receivedLabel; font: AppTypography.bodySmall.font; color: AppTheme.current.mutedText }
                        NumberField {
                            id: received
                            objectName: "receivedField"
                            Layout.fillWidth: true
                            kind: NumberValidator.Money
                            placeholderText: "0"
                            onTextEdited: paneCtl.setReceived(text)
                        }
                    }
                    SalesChangeBox {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        label: paneCtl.changeLabel
                        amount: paneCtl.changeText
                        kind: paneCtl.changeKind
                    }
                }
            }
        }

        ColumnLayout {
            objectName: "cartFooter"
            visible: pane.hasLines
            Layout.fillWidth: true
            Layout.margins: pane.gap
            spacing: 8
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.current.dividerColor }
            RowLayout {
                Layout.fillWidth: true
                Label { text: "Итого к оплате"; font: AppTypography.labelLarge.font; color: AppTheme.current.onSurface
                        Layout.fillWidth: true }
                Label {
                    objectName: "finalTotal"
                    text: paneCtl.totalText
                    color: AppTheme.primaryText
                    font.pixelSize: pane.compact ? AppTypography.headlineSmall.size : AppTypography.headlineMedium.size
                    font.weight: Font.Bold
                }
            }
            Button {
                id: payButton
                objectName: "payButton"
                Layout.fillWidth: true
                enabled: !paneCtl.processing
                onClicked: paneCtl.completeSale()
                SnackBarClearance { anchors.fill: parent }
                background: Rectangle {
                    implicitHeight: 48
                    radius: 12
                    color: payButton.pressed ? AppTheme.successPressed : AppTheme.success
                    opacity: paneCtl.processing ? 0.7 : 1
                }
                contentItem: Item {
                    implicitHeight: 24
                    Row {
                        spacing: 8
                        anchors.centerIn: parent
                        BusyIndicator {
                            visible: paneCtl.processing
                            running: visible
                            width: 22
                            height: 22
                            anchors.verticalCenter: parent.verticalCenter
                            Material.accent: AppTheme.onAccent
                        }
                        VXIcon {
                            visible: !paneCtl.processing
                            name: "check"
                            size: 20
                            color: AppTheme.onAccent
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Label {
                            text: paneCtl.processing ? "Проводим..." : "Оплатить"
                            color: AppTheme.onAccent
                            font: AppTypography.labelLarge.font
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }
        }
    }

    FileDialog {
        id: photoPicker
        title: "Прикрепить фото"
        fileMode: FileDialog.OpenFiles
        nameFilters: ["Изображения (*.jpg *.jpeg *.png *.webp *.bmp)"]
        onAccepted: paneCtl.addPhotos(selectedFiles)
    }

    SalesClientPicker { id: clientPicker; ctl: paneCtl }
    SalesExecutorPicker { id: executorPicker; ctl: paneCtl }
    SalesDiscountDialog { id: discountDialog; ctl: paneCtl }
    SalesQrDialog { id: qrDialog }
    SalesReceiptDialog {
        id: receiptDialog
        onDismissed: {
            if (!pane.compact) return
            if (receiptDialog.ctl) receiptDialog.ctl.sheetClosing()
            pane.closeRequested()
        }
    }
}
