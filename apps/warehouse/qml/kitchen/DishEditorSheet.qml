pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The dish editor, rising from the bottom: name, category (with a new one made on the spot), price
// and description. Its state and every check live in the EditDishController it is opened with.
VXBottomSheet {
    id: sheet
    objectName: "dishEditorSheet"
    openShare: 0.92
    maxShare: 0.98
    closeBelow: 0.5
    maxWidth: 720

    property EditDishController editor: null

    function openFor(controller) {
        if (!controller) return
        editor = controller
        open()
    }

    onClosed: editor = null

    Connections {
        target: sheet.editor
        function onFinished() { sheet.close() }
    }

    component FieldError: Label {
        visible: text.length > 0
        font: AppTypography.bodySmall.font
        color: AppTheme.errorText
        Layout.fillWidth: true
        wrapMode: Text.Wrap
    }

    Flickable {
        anchors.fill: parent
        contentHeight: content.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            x: 20
            y: 8
            width: parent.width - 40
            spacing: 8
            enabled: sheet.editor !== null

            RowLayout {
                spacing: 8
                Layout.fillWidth: true
                VXIcon { name: "restaurant_menu"; size: 22; color: AppTheme.primaryText }
                Label {
                    objectName: "dishEditorTitle"
                    text: sheet.editor ? sheet.editor.title : ""
                    font: AppTypography.headlineSmall.font
                    color: AppTheme.current.onSurface
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                }
                RoundButton {
                    flat: true
                    onClicked: sheet.close()
                    contentItem: VXIcon { name: "close"; size: 22; color: AppTheme.current.mutedText }
                }
            }

            TextField {
                objectName: "dishNameField"
                Layout.fillWidth: true
                Layout.topMargin: 8
                placeholderText: "Название блюда *"
                text: sheet.editor ? sheet.editor.name : ""
                onTextEdited: sheet.editor.name = text
            }
            FieldError { text: sheet.editor ? sheet.editor.nameError : "" }

            RowLayout {
                spacing: 8
                Layout.fillWidth: true
                Item {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 56
                    ProgressBar {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        visible: sheet.editor !== null
                                 && sheet.editor.categoriesStatus === EditDishController.Loading
                        indeterminate: true
                    }
                    ComboBox {
                        id: categoryBox
                        objectName: "dishCategoryField"
                        anchors.fill: parent
                        visible: sheet.editor !== null
                                 && sheet.editor.categoriesStatus === EditDishController.Ready
                        model: sheet.editor ? sheet.editor.categoryOptions : []
                        textRole: "name"
                        valueRole: "id"
                        currentIndex: sheet.editor ? sheet.editor.categoryIndex : -1
                        displayText: currentIndex < 0 ? "Категория *" : currentText
                        onActivated: index => sheet.editor.chooseCategory(categoryBox.valueAt(index))
                    }
                }
                Button {
                    objectName: "newCategoryToggle"
                    Layout.preferredWidth: 48
                    Layout.preferredHeight: 48
                    flat: false
                    ToolTip.visible: hovered
                    ToolTip.text: sheet.editor && sheet.editor.newCategoryOpen ? "Отмена" : "Новая категория"
                    onClicked: sheet.editor.toggleNewCategory()
                    contentItem: VXIcon {
                        name: sheet.editor && sheet.editor.newCategoryOpen ? "close" : "add"
                        size: 20
                        color: AppTheme.primaryText
                    }
                }
            }
            FieldError { text: sheet.editor ? sheet.editor.categoryError : "" }

            RowLayout {
                objectName: "newCategoryRow"
                visible: sheet.editor !== null && sheet.editor.newCategoryOpen
                spacing: 8
                Layout.fillWidth: true
                TextField {
                    objectName: "newCategoryField"
                    Layout.fillWidth: true
                    placeholderText: "Название новой категории *"
                    text: sheet.editor ? sheet.editor.newCategoryName : ""
                    onTextEdited: sheet.editor.newCategoryName = text
                    onAccepted: sheet.editor.createCategory()
                }
                Button {
                    objectName: "createCategoryButton"
                    Layout.preferredWidth: 48
                    Layout.preferredHeight: 48
                    enabled: sheet.editor !== null && !sheet.editor.busy
                    ToolTip.visible: hovered
                    ToolTip.text: "Создать категорию"
                    onClicked: sheet.editor.createCategory()
                    contentItem: VXIcon { name: "check"; size: 20; color: AppTheme.successText }
                }
            }
            Label {
                visible: sheet.editor !== null && sheet.editor.newCategoryOpen
                text: "Например, Супы, Десерты..."
                font: AppTypography.bodySmall.font
                color: AppTheme.current.mutedText
            }
            FieldError {
                visible: sheet.editor !== null && sheet.editor.newCategoryOpen && text.length > 0
                text: sheet.editor ? sheet.editor.newCategoryError : ""
            }

            NumberField {
                objectName: "dishPriceField"
                Layout.fillWidth: true
                kind: NumberValidator.Money
                placeholderText: "Цена продажи *"
                rightPadding: suffix.implicitWidth + 16
                text: sheet.editor ? sheet.editor.price : ""
                onTextEdited: sheet.editor.price = text
                Label {
                    id: suffix
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: sheet.editor ? sheet.editor.currencySymbol : ""
                    font: AppTypography.bodyMedium.font
                    color: AppTheme.current.mutedText
                }
            }
            FieldError { text: sheet.editor ? sheet.editor.priceError : "" }

            TextArea {
                objectName: "dishDescriptionField"
                Layout.fillWidth: true
                Layout.preferredHeight: 96
                wrapMode: TextEdit.Wrap
                placeholderText: "Описание блюда"
                text: sheet.editor ? sheet.editor.description : ""
                onTextChanged: if (sheet.editor && activeFocus) sheet.editor.description = text
            }

            VXButton {
                objectName: "saveDishButton"
                Layout.fillWidth: true
                Layout.topMargin: 8
                fullWidth: true
                text: "Сохранить"
                enabled: sheet.editor !== null && !sheet.editor.busy
                loading: sheet.editor ? sheet.editor.busy : false
                action: () => sheet.editor.save()
                SnackBarClearance { anchors.fill: parent }
            }
        }
    }
}
