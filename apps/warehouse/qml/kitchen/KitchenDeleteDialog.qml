import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem

// Asks before a table or an offer leaves the list; only the red "Удалить" goes on.
VXDialog {
    id: dialog

    property int position: -1
    property string question

    signal confirmed(int position)

    function ask(at: int) {
        position = at
        open()
    }

    maxWidth: 400

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        Label {
            objectName: "deleteQuestion"
            Layout.fillWidth: true
            text: dialog.question
            wrapMode: Text.WordWrap
            font: AppTypography.bodyMedium.font
        }
    }

    footer: DialogButtonBox {
        Button {
            text: "Отмена"
            flat: true
            font.capitalization: Font.MixedCase
            DialogButtonBox.buttonRole: Dialog.RejectRole
        }
        Button {
            objectName: "confirmDeleteButton"
            text: "Удалить"
            flat: true
            font.capitalization: Font.MixedCase
            Material.foreground: AppTheme.errorText
            DialogButtonBox.buttonRole: Dialog.AcceptRole
        }
    }
    onAccepted: confirmed(position)
}
