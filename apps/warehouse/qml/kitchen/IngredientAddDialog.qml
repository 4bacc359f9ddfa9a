import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// "Добавить сырьевой товар": name, cost per unit with the unit, and the initial stock (a fraction of
// the unit is kept: 2,5 кг). A cost or stock that is not a number is refused at its field.
VXDialog {
    id: dialog
    objectName: "addIngredientDialog"

    required property KitchenRecipesScreenController ctl

    maxWidth: 440
    title: "Добавить сырьевой товар"

    readonly property bool ready: cost.error.length === 0 && stock.error.length === 0

    onAboutToShow: {
        name.clear()
        cost.clear()
        stock.text = "0"
        unit.currentIndex = 0
        name.forceActiveFocus()
    }

    function submit() {
        if (ctl.createIngredient(name.text, cost.text, unit.currentIndex, stock.text))
            close()
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 6

        TextField {
            id: name
            objectName: "ingredientName"
            Layout.fillWidth: true
            placeholderText: "Название (например: Помидоры)"
        }
        Label {
            Layout.topMargin: 8
            text: "Себестоимость за ед."
            font: AppTypography.labelMedium.font
            color: AppTheme.current.mutedText
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            NumberField {
                id: cost
                objectName: "ingredientCost"
                Layout.fillWidth: true
                kind: NumberValidator.Money
                placeholderText: "0"
            }
            ComboBox {
                id: unit
                objectName: "ingredientUnit"
                Layout.preferredWidth: 120
                model: dialog.ctl.unitLabels
            }
        }
        Label {
            Layout.topMargin: 8
            text: "Начальный запас (количество)"
            font: AppTypography.labelMedium.font
            color: AppTheme.current.mutedText
        }
        NumberField {
            id: stock
            objectName: "ingredientStock"
            Layout.fillWidth: true
            kind: NumberValidator.Money
            placeholderText: "0"
        }
        Label {
            Layout.fillWidth: true
            visible: cost.error.length > 0 || stock.error.length > 0
            text: cost.error.length > 0 ? cost.error : stock.error
            wrapMode: Text.WordWrap
            font: AppTypography.bodySmall.font
            color: AppTheme.errorText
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
            objectName: "createIngredientButton"
            text: "Создать"
            flat: true
            enabled: dialog.ready
            font.capitalization: Font.MixedCase
            onClicked: dialog.submit()
        }
    }
}
