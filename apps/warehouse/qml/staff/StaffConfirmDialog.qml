import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem

// A yes/no question with a red "Удалить"; `confirmed` fires only for a yes.
VXDialog {
    id: confirm

    property string question

    signal confirmed()

    maxWidth: 360
    sideMargin: 24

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
