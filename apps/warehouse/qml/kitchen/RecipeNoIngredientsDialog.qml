import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velkaro.DesignSystem

// Asked for a recipe line while the store holds no ingredient yet.
VXDialog {
    id: dialog
    objectName: "noIngredientsDialog"

    maxWidth: 420
    title: "Сначала создайте сырье"

    Label {
        width: dialog.availableWidth
        text: "Создайте сырьевые товары во второй вкладке (например, мясо, сыр, мука) перед составлением рецептов."
        wrapMode: Text.Wrap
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
