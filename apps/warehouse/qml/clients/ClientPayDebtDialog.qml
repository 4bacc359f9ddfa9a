import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// "Погасить долг": the current debt and the amount paid in, in KGS. "Внесенная сумма" reads a
// comma or a point and marks any other text at the field; the controller refuses anything that is
// no positive amount.
VXDialog {
    id: dialog
    objectName: "payDebtDialog"

    property ClientProfileController profile: null

    // Opens with an empty amount.
    function ask() {
        amountField.text = ""
        open()
    }

    maxWidth: 400
    title: "Погасить долг"
    closePolicy: Popup.CloseOnEscape

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 12
        Label {
            Layout.fillWidth: true
            text: "Текущий долг: " + (dialog.profile ? dialog.profile.debtText : "")
            wrapMode: Text.Wrap
            color: AppTheme.current.onSurface
        }
        Label { text: "Внесенная сумма"; font: AppTypography.labelMedium.font; color: AppTheme.current.mutedText }
        NumberField {
            id: amountField
            objectName: "payAmountField"
            Layout.fillWidth: true
            leftPadding: kgs.implicitWidth + 16
            // The profile reads the amount without thousands groups.
            groups: false
            Label {
                id: kgs
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                text: "KGS "
                color: AppTheme.current.mutedText
            }
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        Button {
            objectName: "cancelPayButton"
            text: "Отмена"
            flat: true
            onClicked: dialog.close()
        }
        Button {
            objectName: "payButton"
            Layout.rightMargin: 8
            text: "Внести"
            flat: true
            // Busy while a repayment runs: a second press does nothing.
            enabled: dialog.profile !== null && !dialog.profile.paying
            onClicked: dialog.profile.payDebt(amountField.text)
        }
    }
}
