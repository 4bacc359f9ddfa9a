pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The form's category and unit, and the new-category form the plus opens under them: a wide
// window has category, plus and "Ед." on one row; a narrow one the category alone, then the plus
// and "Ед. измерения".
ColumnLayout {
    id: section

    property QuickCreateProductController form: null
    property bool compact: false
    property bool saving: false
    property bool newCategoryOpen: false

    // Closes the new-category form and empties it.
    function reset() {
        newCategoryOpen = false
        newCategoryName.text = ""
        parentBox.currentIndex = 0
    }

    spacing: 8

    GridLayout {
        Layout.fillWidth: true
        columns: section.compact ? 2 : 3
        columnSpacing: 8
        rowSpacing: 8
        enabled: !section.saving
        ColumnLayout {
            Layout.fillWidth: true
            Layout.columnSpan: section.compact ? 2 : 1
            spacing: 4
            Label { text: "Категория"; font: AppTypography.labelMedium.font; color: AppTheme.current.mutedText }
            ComboBox {
                id: categoryBox
                objectName: "categoryBox"
                Layout.fillWidth: true
                enabled: section.form !== null && section.form.categoriesStatus === 1
                model: section.form ? section.form.categoryItems : []
                textRole: "label"
                currentIndex: section.form ? section.form.categoryIndex : 0
                displayText: !section.form || section.form.categoriesStatus === 0 ? "Загрузка..."
                           : section.form.categoriesStatus === 2 ? "Ошибка" : currentText
                onActivated: index => section.form.chooseCategory(index)
                delegate: ItemDelegate {
                    required property var modelData
                    required property int index
                    width: categoryBox.width
                    leftPadding: modelData.kind === "sub" ? 32 : 16
                    text: modelData.label
                    font.italic: modelData.kind === "none"
                    font.weight: modelData.kind === "top" ? Font.DemiBold : Font.Normal
                    font.pixelSize: modelData.kind === "sub" ? 13 : 14
                    highlighted: categoryBox.highlightedIndex === index
                }
            }
        }
        RoundButton {
            objectName: "addCategory"
            Layout.alignment: Qt.AlignBottom
            flat: true
            ToolTip.visible: hovered
            ToolTip.text: "Создать категорию"
            onClicked: section.newCategoryOpen = !section.newCategoryOpen
            contentItem: Item {
                implicitWidth: 24; implicitHeight: 24
                VXIcon { anchors.centerIn: parent; name: section.newCategoryOpen ? "close" : "plus"
                         size: 20; color: AppTheme.primaryText }
            }
        }
        ColumnLayout {
            Layout.preferredWidth: section.compact ? -1 : 90
            Layout.fillWidth: section.compact
            spacing: 4
            Label { text: section.compact ? "Ед. измерения" : "Ед."; font: AppTypography.labelMedium.font
                    color: AppTheme.current.mutedText }
            ComboBox {
                objectName: "unitBox"
                Layout.fillWidth: true
                model: section.form ? section.form.units : []
                currentIndex: section.form ? section.form.fields.unitIndex : 0
                onActivated: index => section.form.fields.unitIndex = index
            }
        }
    }
    Rectangle {
        objectName: "newCategoryForm"
        visible: section.newCategoryOpen
        Layout.fillWidth: true
        implicitHeight: newCategory.implicitHeight + 24
        radius: 12
        color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.06)
        border.color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.25)
        ColumnLayout {
            id: newCategory
            x: 12; y: 12
            width: parent.width - 24
            spacing: 8
            Label { text: "Новая категория"; font: AppTypography.labelLarge.font; color: AppTheme.current.onSurface }
            TextField {
                id: newCategoryName
                Layout.fillWidth: true
                placeholderText: "Название категории *"
                onAccepted: createCategory.clicked()
            }
            Label { text: "Поместить в (для подкатегории)"; font: AppTypography.labelMedium.font
                    color: AppTheme.current.mutedText }
            ComboBox {
                id: parentBox
                Layout.fillWidth: true
                model: section.form && section.form.categoriesStatus === 1 ? section.form.parentItems : []
                textRole: "label"
            }
            Label { text: "Оставьте пустым для основной категории"; font: AppTypography.bodySmall.font
                    color: AppTheme.current.mutedText }
            Button {
                id: createCategory
                text: "Создать"
                onClicked: {
                    const parents = section.form.parentItems
                    const parent = parentBox.currentIndex > 0 && parentBox.currentIndex < parents.length
                                 ? parents[parentBox.currentIndex].id : ""
                    section.form.createCategory(newCategoryName.text, parent)
                }
            }
        }
    }
}
