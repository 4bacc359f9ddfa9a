import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velkaro.DesignSystem

// A payment that could not be made: the store's text as it gave it; the order stays as it was.
Dialog {
    id: dialog
    objectName: "paymentErrorDialog"

    property string message

    function show(text: string) {
        message = text
        open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 420, 420)
    modal: true
    title: "Ошибка проведения"
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.accent: AppTheme.primary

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
