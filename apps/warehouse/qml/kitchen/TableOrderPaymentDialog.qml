pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem

// Payment of a table's order: the amount and the way of payment, "Наличные" first on every opening.
VXDialog {
    id: dialog
    objectName: "paymentDialog"

    property string method: "cash"
    property string amountText

    signal confirmed(string method)

    function ask(label: string, amount: string) {
        title = "Оплата заказа: " + label
        amountText = amount
        method = "cash"
        open()
    }

    maxWidth: 420

    ColumnLayout {
        width: parent.width
        spacing: 8
        Label {
            objectName: "paymentAmount"
            Layout.fillWidth: true
            text: dialog.amountText
            font.family: AppTypography.bodyLarge.font.family
            font.pixelSize: AppTypography.bodyLarge.font.pixelSize
            font.bold: true
            wrapMode: Text.Wrap
        }
        Label {
            Layout.topMargin: 8
            text: "Способ оплаты"
            font: AppTypography.labelMedium.font
            color: AppTheme.current.mutedText
        }
        Repeater {
            model: [{ label: "Наличные", value: "cash" },
                    { label: "Банковская карта", value: "card" },
                    { label: "QR-код (Каспи/Банк)", value: "qr" }]
            delegate: RadioButton {
                required property var modelData
                objectName: "method_" + modelData.value
                Layout.fillWidth: true
                text: modelData.label
                checked: dialog.method === modelData.value
                onClicked: dialog.method = modelData.value
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            text: "Отмена"
            flat: true
            font.capitalization: Font.MixedCase
            DialogButtonBox.buttonRole: Dialog.RejectRole
        }
        Button {
            objectName: "completePaymentButton"
            text: "Завершить оплату"
            flat: true
            font.capitalization: Font.MixedCase
            DialogButtonBox.buttonRole: Dialog.AcceptRole
        }
    }
    onAccepted: confirmed(method)
}
