import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velkaro.DesignSystem

// Asks before a table's order is cancelled; only the red "Да, отменить" goes on.
VXDialog {
    id: dialog
    objectName: "cancelOrderDialog"

    property string tableLabel

    signal confirmed()

    function ask(label: string) {
        tableLabel = label
        open()
    }

    maxWidth: 400
    title: "Отмена заказа"

    Label {
        width: parent.width
        text: "Вы уверены, что хотите отменить заказ для " + dialog.tableLabel + "?"
        wrapMode: Text.WordWrap
        font: AppTypography.bodyMedium.font
    }

    footer: DialogButtonBox {
        Button {
            text: "Нет"
            flat: true
            font.capitalization: Font.MixedCase
            DialogButtonBox.buttonRole: Dialog.RejectRole
        }
        Button {
            objectName: "confirmCancelButton"
            text: "Да, отменить"
            flat: true
            font.capitalization: Font.MixedCase
            Material.foreground: AppTheme.errorText
            DialogButtonBox.buttonRole: Dialog.AcceptRole
        }
    }
    onAccepted: confirmed()
}
