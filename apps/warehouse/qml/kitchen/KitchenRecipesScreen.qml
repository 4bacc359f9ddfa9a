pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// Recipes and the store of raw materials of a café warehouse: the technical card of each dish with
// its cost, and the ingredients with their stock. Everything shown comes from
// KitchenRecipesScreenController.
Rectangle {
    id: root
    objectName: "kitchenRecipesScreen"
    color: AppTheme.background

    readonly property bool narrow: width < AppTheme.mediumWidth
    readonly property real pad: narrow ? 12 : 24

    KitchenRecipesScreenController {
        id: ctl
        objectName: "kitchenRecipesCtl"
    }

    // A tab whose label wraps onto a second line on a narrow window instead of being cut; the
    // colours are the style's own.
    component WrappingTab: TabButton {
        id: tab
        font.capitalization: Font.MixedCase
        contentItem: Label {
            text: tab.text
            font: tab.font
            color: !tab.enabled ? tab.Material.hintTextColor
                                : tab.down || tab.checked ? tab.Material.accentColor : tab.Material.foreground
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: root.pad
        anchors.rightMargin: root.pad
        anchors.topMargin: root.pad - 4
        spacing: 12

        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: "Рецепты и Склад сырья"
                font: AppTypography.headlineMedium.font
                color: AppTheme.current.onSurface
                wrapMode: Text.Wrap
            }
            Label {
                Layout.fillWidth: true
                text: "Учет расхода ингредиентов при приготовлении блюд"
                font: AppTypography.bodyMedium.font
                color: AppTheme.current.mutedText
                wrapMode: Text.Wrap
            }
        }

        TabBar {
            id: tabs
            objectName: "recipesTabs"
            Layout.fillWidth: true
            currentIndex: ctl.tab
            onCurrentIndexChanged: ctl.selectTab(currentIndex)
            WrappingTab {
                objectName: "recipesTab"
                text: "Рецепты блюд"
            }
            WrappingTab {
                objectName: "ingredientsTab"
                text: "Склад сырья / Ингредиенты"
            }
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: ctl.tab

            // The recipes tab.
            Item {
                BusyIndicator {
                    anchors.centerIn: parent
                    visible: ctl.dishesStatus === KitchenRecipesScreenController.Loading
                    running: visible
                }
                Label {
                    anchors.centerIn: parent
                    width: parent.width
                    visible: ctl.dishesStatus === KitchenRecipesScreenController.Failed
                    text: ctl.dishesError
                    color: AppTheme.errorText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                }
                Label {
                    objectName: "noDishes"
                    anchors.centerIn: parent
                    visible: ctl.dishesStatus === KitchenRecipesScreenController.Ready && ctl.dishes.length === 0
                    text: "Сначала добавьте блюда в меню."
                    font: AppTypography.bodyLarge.font
                    color: AppTheme.current.mutedText
                }

                // Side by side; below 600 px the dish list goes above the card.
                GridLayout {
                    anchors.fill: parent
                    anchors.bottomMargin: root.pad
                    visible: ctl.dishesStatus === KitchenRecipesScreenController.Ready && ctl.dishes.length > 0
                    columns: root.narrow ? 1 : 2
                    rowSpacing: 12
                    columnSpacing: 16

                    VXCard {
                        Layout.preferredWidth: root.narrow ? -1 : 240
                        Layout.fillWidth: root.narrow
                        Layout.fillHeight: !root.narrow
                        Layout.preferredHeight: root.narrow ? Math.min(dishList.contentHeight + 16, 180) : -1
                        padding: 0
                        ListView {
                            id: dishList
                            objectName: "recipeDishList"
                            anchors.fill: parent
                            anchors.margins: 8
                            clip: true
                            model: ctl.dishes
                            boundsBehavior: Flickable.StopAtBounds
                            ScrollBar.vertical: ScrollBar {}
                            delegate: ItemDelegate {
                                id: dishRow
                                required property int index
                                required property var modelData
                                width: dishList.width
                                highlighted: modelData.selected
                                onClicked: ctl.selectDish(index)
                                contentItem: ColumnLayout {
                                    spacing: 2
                                    Label {
                                        Layout.fillWidth: true
                                        text: dishRow.modelData.name
                                        elide: Text.ElideRight
                                        font.pixelSize: AppTypography.bodyLarge.font.pixelSize
                                        font.weight: dishRow.modelData.selected ? Font.Bold : Font.Normal
                                        color: AppTheme.current.onSurface
                                    }
                                    Label {
                                        text: dishRow.modelData.priceText
                                        font: AppTypography.bodySmall.font
                                        color: AppTheme.current.mutedText
                                    }
                                }
                            }
                        }
                    }

                    Item {
                        Layout.fillWidth: true
                        Layout.fillHeight: true

                        ColumnLayout {
                            objectName: "noDishSelected"
                            anchors.centerIn: parent
                            visible: ctl.selectedDishId.length === 0
                            spacing: 8
                            VXIcon {
                                Layout.alignment: Qt.AlignHCenter
                                name: "touch_app"
                                size: 56
                                color: AppTheme.current.mutedText
                            }
                            Label {
                                text: "Выберите блюдо слева"
                                font: AppTypography.bodyLarge.font
                                color: AppTheme.current.mutedText
                            }
                        }

                        VXCard {
                            objectName: "recipeCard"
                            anchors.fill: parent
                            visible: ctl.selectedDishId.length > 0
                            ColumnLayout {
                                anchors.fill: parent
                                spacing: 8
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 8
                                    Label {
                                        objectName: "cardTitle"
                                        Layout.fillWidth: true
                                        text: ctl.cardTitle
                                        font: AppTypography.labelLarge.font
                                        color: AppTheme.current.onSurface
                                        wrapMode: Text.Wrap
                                    }
                                    VXButton {
                                        objectName: "addIngredientButton"
                                        visible: ctl.ingredientsStatus === KitchenRecipesScreenController.Ready
                                        variant: VXButtonVariant.Text
                                        text: "Добавить ингредиент"
                                        icon: "add"
                                        action: () => ctl.ingredients.length === 0 ? noIngredients.open() : addLine.open()
                                    }
                                }
                                Rectangle {
                                    Layout.fillWidth: true
                                    implicitHeight: 1
                                    color: AppTheme.current.outline
                                }
                                Item {
                                    Layout.fillWidth: true
                                    Layout.fillHeight: true
                                    BusyIndicator {
                                        anchors.centerIn: parent
                                        visible: ctl.recipeLoading
                                        running: visible
                                    }
                                    ColumnLayout {
                                        objectName: "emptyRecipe"
                                        anchors.centerIn: parent
                                        width: parent.width
                                        visible: !ctl.recipeLoading && ctl.lines.length === 0
                                        spacing: 8
                                        VXIcon {
                                            Layout.alignment: Qt.AlignHCenter
                                            name: "menu_book"
                                            size: 48
                                            color: AppTheme.current.mutedText
                                        }
                                        Label {
                                            Layout.fillWidth: true
                                            horizontalAlignment: Text.AlignHCenter
                                            wrapMode: Text.Wrap
                                            text: "Рецепт пуст. Добавьте ингредиенты, чтобы они списывались при продаже этого блюда."
                                            font: AppTypography.bodyMedium.font
                                            color: AppTheme.current.mutedText
                                        }
                                    }
                                    ColumnLayout {
                                        anchors.fill: parent
                                        visible: !ctl.recipeLoading && ctl.lines.length > 0
                                        spacing: 8
                                        ListView {
                                            id: lineList
                                            objectName: "recipeLines"
                                            Layout.fillWidth: true
                                            Layout.fillHeight: true
                                            clip: true
                                            model: ctl.lines
                                            boundsBehavior: Flickable.StopAtBounds
                                            ScrollBar.vertical: ScrollBar {}
                                            delegate: RowLayout {
                                                id: lineRow
                                                required property var modelData
                                                width: lineList.width
                                                spacing: 8
                                                ColumnLayout {
                                                    Layout.fillWidth: true
                                                    Layout.topMargin: 8
                                                    Layout.bottomMargin: 8
                                                    spacing: 2
                                                    Label {
                                                        Layout.fillWidth: true
                                                        text: lineRow.modelData.name
                                                        font.pixelSize: AppTypography.bodyLarge.font.pixelSize
                                                        font.weight: Font.Bold
                                                        color: AppTheme.current.onSurface
                                                        elide: Text.ElideRight
                                                    }
                                                    Label {
                                                        Layout.fillWidth: true
                                                        text: lineRow.modelData.text
                                                        font: AppTypography.bodySmall.font
                                                        color: AppTheme.current.mutedText
                                                        wrapMode: Text.Wrap
                                                    }
                                                }
                                                RoundButton {
                                                    objectName: "deleteLine"
                                                    flat: true
                                                    implicitWidth: 40
                                                    implicitHeight: 40
                                                    onClicked: ctl.deleteLine(lineRow.modelData.id)
                                                    contentItem: VXIcon { name: "delete"; size: 20; color: AppTheme.errorText }
                                                }
                                            }
                                        }
                                        Rectangle {
                                            Layout.fillWidth: true
                                            implicitHeight: 1
                                            color: AppTheme.current.outline
                                        }
                                        RowLayout {
                                            Layout.fillWidth: true
                                            Label {
                                                Layout.fillWidth: true
                                                text: "Расчетная себестоимость блюда:"
                                                font: AppTypography.labelLarge.font
                                                color: AppTheme.current.onSurface
                                                wrapMode: Text.Wrap
                                            }
                                            Label {
                                                objectName: "recipeTotal"
                                                text: ctl.totalText
                                                font: AppTypography.labelLarge.font
                                                color: AppTheme.primaryText
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }

            // The ingredient store tab.
            Item {
                BusyIndicator {
                    anchors.centerIn: parent
                    visible: ctl.ingredientsStatus === KitchenRecipesScreenController.Loading
                    running: visible
                }
                Label {
                    anchors.centerIn: parent
                    width: parent.width
                    visible: ctl.ingredientsStatus === KitchenRecipesScreenController.Failed
                    text: ctl.ingredientsError
                    color: AppTheme.errorText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                }
                ColumnLayout {
                    objectName: "emptyStore"
                    anchors.centerIn: parent
                    width: parent.width
                    visible: ctl.ingredientsStatus === KitchenRecipesScreenController.Ready && ctl.ingredients.length === 0
                    spacing: 8
                    VXIcon {
                        Layout.alignment: Qt.AlignHCenter
                        name: "inventory_2"
                        size: 56
                        color: AppTheme.current.mutedText
                    }
                    Label {
                        Layout.alignment: Qt.AlignHCenter
                        text: "Склад сырья пуст"
                        font: AppTypography.bodyLarge.font
                        color: AppTheme.current.onSurface
                    }
                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: "Добавьте ингредиенты для отслеживания расхода сырья"
                        font: AppTypography.bodyMedium.font
                        color: AppTheme.current.mutedText
                    }
                }
                ListView {
                    id: storeList
                    objectName: "ingredientList"
                    anchors.fill: parent
                    visible: ctl.ingredients.length > 0
                    clip: true
                    model: ctl.ingredients
                    bottomMargin: 88
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    delegate: ColumnLayout {
                        id: ingredientRow
                        required property var modelData
                        width: storeList.width
                        spacing: 0
                        RowLayout {
                            Layout.fillWidth: true
                            Layout.topMargin: 10
                            Layout.bottomMargin: 10
                            spacing: 12
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Label {
                                    Layout.fillWidth: true
                                    text: ingredientRow.modelData.name
                                    font.pixelSize: AppTypography.bodyLarge.font.pixelSize
                                    font.weight: Font.Bold
                                    color: AppTheme.current.onSurface
                                    elide: Text.ElideRight
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: ingredientRow.modelData.costText
                                    font: AppTypography.bodySmall.font
                                    color: AppTheme.current.mutedText
                                    wrapMode: Text.Wrap
                                }
                            }
                            Rectangle {
                                radius: 8
                                color: Qt.alpha(AppTheme.primary, 0.12)
                                implicitWidth: stock.implicitWidth + 20
                                implicitHeight: stock.implicitHeight + 10
                                Label {
                                    id: stock
                                    anchors.centerIn: parent
                                    text: ingredientRow.modelData.stockText
                                    font: AppTypography.labelLarge.font
                                    color: AppTheme.primaryText
                                }
                            }
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            implicitHeight: 1
                            color: AppTheme.current.outline
                        }
                    }
                }
            }
        }
    }

    KitchenAddButton {
        objectName: "newIngredientButton"
        visible: ctl.tab === 1
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: root.pad
        anchors.bottomMargin: root.pad
        text: "Новый сырьевой товар"
        onClicked: addIngredient.open()
    }

    IngredientAddDialog {
        id: addIngredient
        ctl: ctl
    }
    RecipeAddLineDialog {
        id: addLine
        ctl: ctl
    }
    RecipeNoIngredientsDialog {
        id: noIngredients
    }
}
