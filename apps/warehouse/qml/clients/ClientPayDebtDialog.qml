import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// "Погасить долг": the current debt and the amount paid in, in KGS. "Внесенная сумма" reads a
// comma or a point; the controller refuses anything that is no positive amount.
Dialog {
    id: dialog
    objectName: "payDebtDialog"

    property ClientProfileController profile: null

    // Opens with an empty amount.
    function ask() {
        amountField.text = ""
        open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 360, 400)
    modal: true
    title: "Погасить долг"
    closePolicy: Popup.CloseOnEscape
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.accent: AppTheme.primary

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
        TextField {
            id: amountField
            objectName: "payAmountField"
            Layout.fillWidth: true
            leftPadding: kgs.implicitWidth + 16
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            validator: RegularExpressionValidator { regularExpression: /^\d*([.,]\d*)?$/ }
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
