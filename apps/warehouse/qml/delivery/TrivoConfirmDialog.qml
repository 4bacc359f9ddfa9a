import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velkaro.DesignSystem

// A storefront catalogue question: only the confirming button goes on; anything else cancels.
VXDialog {
    id: dialog

    property string question
    property string confirmText
    property bool destructive: false

    // The question is set as the dialog opens, so a closed dialog follows no changing text.
    function ask(text: string) {
        question = text
        open()
    }

    maxWidth: 420

    Label {
        objectName: "confirmQuestion"
        width: dialog.availableWidth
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
            objectName: "confirmButton"
            text: dialog.confirmText
            flat: !dialog.destructive
            font.capitalization: Font.MixedCase
            Material.background: dialog.destructive ? AppTheme.error : AppTheme.transparent
            Material.foreground: dialog.destructive ? AppTheme.onAccent : AppTheme.primaryText
            DialogButtonBox.buttonRole: Dialog.AcceptRole
        }
    }
}
