import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem

// A yes/no question with a red "Удалить"; `confirmed` fires only for a yes.
Dialog {
    id: confirm

    property string question

    signal confirmed()

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.min(parent ? parent.width - 48 : 360, 360)
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.accent: AppTheme.primary
    Material.background: AppTheme.current.dialogBackground

    Label {
        width: parent.width
        text: confirm.question
        wrapMode: Text.Wrap
        color: AppTheme.current.onSurface
    }

    footer: DialogButtonBox {
        objectName: "snackBarClearance"
        Button {
            text: "Отмена"
            flat: true
            DialogButtonBox.buttonRole: Dialog.RejectRole
        }
        Button {
            objectName: "confirmDeleteButton"
            text: "Удалить"
            flat: true
            Material.foreground: AppTheme.errorText
            DialogButtonBox.buttonRole: Dialog.AcceptRole
        }
    }
    onAccepted: confirmed()
}
