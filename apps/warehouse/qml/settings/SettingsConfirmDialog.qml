import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velkaro.DesignSystem

// The question before a deletion in the settings sheets: a red confirming action; `confirmed` fires
// only for a yes (a dismissed dialog is a no).
VXDialog {
    id: confirm

    property string question
    property string cancelText: "Отмена"
    property string confirmText: "Удалить"

    signal confirmed()

    maxWidth: 380
    sideMargin: 24

    Label {
        width: parent.width
        text: confirm.question
        wrapMode: Text.Wrap
        color: AppTheme.current.onSurface
    }

    footer: DialogButtonBox {
        Button {
            objectName: "confirmCancelButton"
            text: confirm.cancelText
            flat: true
            DialogButtonBox.buttonRole: Dialog.RejectRole
        }
        Button {
            objectName: "confirmDeleteButton"
            text: confirm.confirmText
            highlighted: true
            Material.accent: AppTheme.current.error
            DialogButtonBox.buttonRole: Dialog.AcceptRole
        }
    }
    onAccepted: confirmed()
}
