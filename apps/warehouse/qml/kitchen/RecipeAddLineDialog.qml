pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// "Добавить ингредиент в рецепт": the ingredient and its amount for one portion. The amount must be
// a number above 0 (a comma or a point); the dialog says so under the field otherwise.
VXDialog {
    id: dialog
    objectName: "addRecipeLineDialog"

    required property KitchenRecipesScreenController ctl

    maxWidth: 440
    title: "Добавить ингредиент в рецепт"

    // Shown once something was typed or "Добавить" was pressed.
    property bool touched: false
    readonly property string amountError: ctl.amountError(amount.text)

    onAboutToShow: {
        touched = false
        ingredient.currentIndex = 0
        amount.clear()
        amount.forceActiveFocus()
    }

    function submit() {
        touched = true
        if (ctl.addLine(ingredient.currentIndex, amount.text))
            close()
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 6

        Label {
            text: "Выберите сырье"
            font: AppTypography.labelMedium.font
            color: AppTheme.current.mutedText
        }
        ComboBox {
            id: ingredient
            objectName: "lineIngredient"
            Layout.fillWidth: true
            textRole: "label"
            model: dialog.ctl.ingredients
        }
        Label {
            Layout.topMargin: 8
            text: "Норма расхода (количество)"
            font: AppTypography.labelMedium.font
            color: AppTheme.current.mutedText
        }
        NumberField {
            id: amount
            objectName: "lineAmount"
            Layout.fillWidth: true
            kind: NumberValidator.Money
            placeholderText: "Например: 0.150 для кг, 1 для шт"
            onTextEdited: dialog.touched = true
        }
        Label {
            objectName: "lineAmountError"
            Layout.fillWidth: true
            visible: dialog.touched && dialog.amountError.length > 0
            text: dialog.amountError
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
            objectName: "addLineButton"
            text: "Добавить"
            flat: true
            font.capitalization: Font.MixedCase
            onClicked: dialog.submit()
        }
    }
}
