import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velkaro.DesignSystem

// Asked for a recipe line while the store holds no ingredient yet.
Dialog {
    id: dialog
    objectName: "noIngredientsDialog"

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 420, 420)
    modal: true
    title: "Сначала создайте сырье"
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.accent: AppTheme.primary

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
