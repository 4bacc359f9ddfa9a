import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velkaro.DesignSystem

// A payment that could not be made: the store's text as it gave it; the order stays as it was.
VXDialog {
    id: dialog
    objectName: "paymentErrorDialog"

    property string message

    function show(text: string) {
        message = text
        open()
    }

    maxWidth: 420
    title: "Ошибка проведения"

    Label {
        objectName: "paymentErrorText"
        width: parent.width
        text: dialog.message
        wrapMode: Text.WordWrap
        font: AppTypography.bodyMedium.font
    }

    footer: DialogButtonBox {
        Button {
            text: "Понятно"
            flat: true
            font.capitalization: Font.MixedCase
            DialogButtonBox.buttonRole: Dialog.AcceptRole
        }
    }
}
