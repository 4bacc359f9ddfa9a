import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// Completes a request with an optional final price and notes. A price that is not a number keeps the
// dialog open with the reason.
VXDialog {
    id: dialog
    objectName: "completeRequestDialog"

    required property ServiceRequestsTabController controller
    property string requestId

    function openFor(id) {
        requestId = id
        price.text = ""
        notes.text = ""
        problem.text = ""
        open()
    }

    maxWidth: 440
    title: "Завершить заявку"

    ColumnLayout {
        width: parent.width
        spacing: 10
        NumberField {
            id: price
            objectName: "finalPriceField"
            Layout.fillWidth: true
            kind: NumberValidator.Money
            placeholderText: "Итоговая цена (опционально)"
        }
        TextArea {
            id: notes
            objectName: "notesField"
            Layout.fillWidth: true
            Layout.preferredHeight: 72
            wrapMode: TextEdit.Wrap
            placeholderText: "Заметки"
        }
        Label {
            id: problem
            visible: text.length > 0
            color: AppTheme.errorText
            font: AppTypography.bodySmall.font
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    footer: DialogButtonBox {
        objectName: "snackBarClearance"
        Button {
            text: "Отмена"
            flat: true
            Material.foreground: AppTheme.primaryText
            DialogButtonBox.buttonRole: Dialog.RejectRole
        }
        Button {
            objectName: "completeButton"
            text: "Завершить"
            flat: true
            Material.foreground: AppTheme.primaryText
            onClicked: {
                const reason = dialog.controller.complete(dialog.requestId, notes.text, price.text)
                if (reason.length > 0)
                    problem.text = reason
                else
                    dialog.close()
            }
        }
    }
}
