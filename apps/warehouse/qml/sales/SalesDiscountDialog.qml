pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// "Скидка на весь чек": a percentage or a sum; opens with "%" and an empty field every time.
VXDialog {
    id: dialog
    objectName: "discountDialog"

    required property SalesCartPaneController ctl
    property int type: 0  // 0 "%", 1 "Сумма"

    maxWidth: 360
    title: "Скидка на весь чек"
    onAboutToShow: {
        type = 0
        value.clear()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12
        Row {
            Layout.alignment: Qt.AlignHCenter
            Repeater {
                model: ["%", "Сумма"]
                Button {
                    id: choice
                    required property int index
                    required property string modelData
                    text: choice.modelData
                    font.capitalization: Font.MixedCase
                    checkable: true
                    checked: dialog.type === choice.index
                    flat: dialog.type !== choice.index
                    highlighted: dialog.type === choice.index
                    onClicked: dialog.type = choice.index
                }
            }
        }
        NumberField {
            id: value
            objectName: "discountValue"
            Layout.fillWidth: true
            kind: NumberValidator.Money
            placeholderText: dialog.type === 0 ? "Процент" : "Сумма"
            onAccepted: dialog.apply()
        }
    }

    function apply() {
        ctl.applyDiscount(type, value.text)
        close()
    }

    footer: DialogButtonBox {
        Button {
            text: "Убрать"
            flat: true
            font.capitalization: Font.MixedCase
            DialogButtonBox.buttonRole: Dialog.ResetRole
            onClicked: {
                dialog.ctl.removeDiscount()
                dialog.close()
            }
        }
        Button {
            objectName: "applyDiscount"
            text: "Применить"
            flat: true
            font.capitalization: Font.MixedCase
            DialogButtonBox.buttonRole: Dialog.ApplyRole
            onClicked: dialog.apply()
        }
    }
}
