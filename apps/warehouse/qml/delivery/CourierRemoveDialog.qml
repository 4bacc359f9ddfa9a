import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velkaro.DesignSystem

// "Убрать курьера?": asks before the courier leaves the store; only "Убрать" goes on.
VXDialog {
    id: dialog
    objectName: "removeCourierDialog"

    property string courierId
    property string question

    signal confirmed(string courierId)

    function ask(id: string, text: string) {
        courierId = id
        question = text
        open()
    }

    maxWidth: 400
    title: "Убрать курьера?"

    Label {
        objectName: "removeQuestion"
        width: parent.width
        text: dialog.question
        wrapMode: Text.WordWrap
        font: AppTypography.bodyMedium.font
    }

    footer: DialogButtonBox {
        Button {
            text: "Отмена"
            flat: true
            font.capitalization: Font.MixedCase
            DialogButtonBox.buttonRole: Dialog.RejectRole
        }
        Button {
            objectName: "confirmRemoveButton"
            text: "Убрать"
            flat: true
            font.capitalization: Font.MixedCase
            Material.foreground: AppTheme.errorText
            DialogButtonBox.buttonRole: Dialog.AcceptRole
        }
    }
    onAccepted: confirmed(courierId)
}
