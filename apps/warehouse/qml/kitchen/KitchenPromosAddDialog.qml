pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// "Создать промокод": title, code word, discount with its kind (per cent or tenge) and conditions.
// "Создать" waits for a title, a code word and a discount that reads as a whole number.
VXDialog {
    id: dialog
    objectName: "addPromoDialog"

    required property KitchenPromosScreenController ctl

    maxWidth: 440
    title: "Создать промокод"

    readonly property bool ready: title.text.length > 0 && code.text.length > 0 && discount.text.length > 0
                                  && discount.error.length === 0

    onAboutToShow: {
        title.clear()
        code.clear()
        discount.clear()
        kind.currentIndex = 0
        description.clear()
        title.forceActiveFocus()
    }

    function submit() {
        if (ctl.addPromo(title.text, code.text, discount.text, kind.currentValue, description.text))
            close()
    }

    component FieldLabel: Label {
        font: AppTypography.labelMedium.font
        color: AppTheme.current.mutedText
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 6

        FieldLabel { text: "Название акции" }
        TextField {
            id: title
            objectName: "promoTitleField"
            Layout.fillWidth: true
        }
        FieldLabel {
            Layout.topMargin: 8
            text: "Кодовое слово (например: HAPPYHOUR)"
        }
        TextField {
            id: code
            objectName: "promoCodeField"
            Layout.fillWidth: true
            font.family: "monospace"
            inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                FieldLabel { text: "Размер скидки" }
                NumberField {
                    id: discount
                    objectName: "promoDiscountField"
                    Layout.fillWidth: true
                    kind: NumberValidator.Quantity
                }
            }
            ComboBox {
                id: kind
                objectName: "promoTypeField"
                Layout.alignment: Qt.AlignBottom
                Layout.preferredWidth: 150
                textRole: "label"
                valueRole: "value"
                model: [
                    { label: "% процентов", value: "percentage" },
                    { label: "₸ тенге", value: "flat" }
                ]
            }
        }
        Label {
            objectName: "promoDiscountError"
            Layout.fillWidth: true
            visible: discount.error.length > 0
            text: discount.error
            wrapMode: Text.WordWrap
            font: AppTypography.bodySmall.font
            color: AppTheme.errorText
        }
        FieldLabel {
            Layout.topMargin: 8
            text: "Описание условий акции"
        }
        TextArea {
            id: description
            objectName: "promoDescriptionField"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(implicitHeight, 72)
            wrapMode: TextEdit.Wrap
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
            objectName: "createPromoButton"
            text: "Создать"
            flat: true
            enabled: dialog.ready
            font.capitalization: Font.MixedCase
            onClicked: dialog.submit()
        }
    }
}
