pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// "Модификаторы блюда": the dish's groups of choices with their options. Every change is written at
// once; "Готово" only closes. Everything shown comes from ModifiersDialogController.
VXDialog {
    id: dialog
    objectName: "editModifiersDialog"

    property string dishId: ""

    maxWidth: 680
    sideMargin: 12
    height: parent ? parent.height * 0.85 : 600
    padding: 16

    function openFor(id) {
        dishId = id
        open()
    }

    ModifiersDialogController {
        id: ctl
        objectName: "modifiersCtl"
        dishId: dialog.dishId
    }

    header: RowLayout {
        spacing: 8
        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.topMargin: 16
            spacing: 2
            Label {
                text: "Модификаторы блюда"
                font: AppTypography.headlineSmall.font
                color: AppTheme.current.onSurface
            }
            Label {
                objectName: "modifiersDishName"
                Layout.fillWidth: true
                text: ctl.dishName
                font: AppTypography.bodyMedium.font
                color: AppTheme.current.mutedText
                elide: Text.ElideRight
            }
        }
        RoundButton {
            Layout.rightMargin: 8
            Layout.topMargin: 8
            flat: true
            onClicked: dialog.close()
            contentItem: VXIcon { name: "close"; size: 20; color: AppTheme.current.onSurface }
        }
    }

    Item {
        anchors.fill: parent

        BusyIndicator {
            anchors.centerIn: parent
            visible: ctl.loading
            running: visible
        }
        ColumnLayout {
            objectName: "noModifiers"
            anchors.centerIn: parent
            width: parent.width
            visible: !ctl.loading && ctl.groups.length === 0
            spacing: 8
            VXIcon {
                Layout.alignment: Qt.AlignHCenter
                name: "tune"
                size: 56
                color: AppTheme.current.mutedText
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: "Нет модификаторов"
                font: AppTypography.bodyLarge.font
                color: AppTheme.current.onSurface
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "Например: выбор соуса, степень прожарки мяса"
                font: AppTypography.bodyMedium.font
                color: AppTheme.current.mutedText
            }
        }
        ListView {
            id: groupList
            objectName: "modifierGroups"
            anchors.fill: parent
            visible: !ctl.loading && ctl.groups.length > 0
            clip: true
            spacing: 16
            model: ctl.groups
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            delegate: VXCard {
                id: group
                required property var modelData
                width: groupList.width
                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 6
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                text: group.modelData.name
                                font.pixelSize: AppTypography.bodyLarge.font.pixelSize
                                font.weight: Font.Bold
                                color: AppTheme.current.onSurface
                                wrapMode: Text.Wrap
                            }
                            Label {
                                text: group.modelData.ruleText
                                font: AppTypography.bodySmall.font
                                color: AppTheme.current.mutedText
                            }
                        }
                        RoundButton {
                            objectName: "addOptionButton"
                            flat: true
                            ToolTip.visible: hovered
                            ToolTip.text: "Добавить опцию"
                            onClicked: optionDialog.openFor(group.modelData.id)
                            contentItem: VXIcon { name: "add_box"; size: 22; color: AppTheme.primaryText }
                        }
                        RoundButton {
                            objectName: "deleteGroupButton"
                            flat: true
                            ToolTip.visible: hovered
                            ToolTip.text: "Удалить группу"
                            onClicked: deleteDialog.openFor(group.modelData.id)
                            contentItem: VXIcon { name: "delete"; size: 22; color: AppTheme.errorText }
                        }
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 1
                        color: AppTheme.current.outline
                    }
                    Label {
                        Layout.fillWidth: true
                        visible: group.modelData.options.length === 0
                        text: "Нет опций в этой группе. Нажмите \"+\" для добавления."
                        wrapMode: Text.Wrap
                        font: AppTypography.bodySmall.font
                        color: AppTheme.current.mutedText
                    }
                    Repeater {
                        model: group.modelData.options
                        delegate: ColumnLayout {
                            id: option
                            required property int index
                            required property var modelData
                            Layout.fillWidth: true
                            spacing: 0
                            Rectangle {
                                Layout.fillWidth: true
                                visible: option.index > 0
                                implicitHeight: 1
                                color: AppTheme.current.outline
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 4
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 0
                                    Label {
                                        Layout.fillWidth: true
                                        text: option.modelData.name
                                        font: AppTypography.bodyMedium.font
                                        color: AppTheme.current.onSurface
                                        elide: Text.ElideRight
                                    }
                                    Label {
                                        text: option.modelData.priceText
                                        font: AppTypography.bodySmall.font
                                        color: AppTheme.current.mutedText
                                    }
                                }
                                RoundButton {
                                    objectName: "toggleOptionButton"
                                    flat: true
                                    ToolTip.visible: hovered
                                    ToolTip.text: option.modelData.available ? "В наличии" : "Стоп-лист"
                                    onClicked: ctl.toggleAvailability(option.modelData.id)
                                    contentItem: VXIcon {
                                        name: option.modelData.available ? "check_circle" : "cancel"
                                        size: 22
                                        color: option.modelData.available ? AppTheme.successText : AppTheme.errorText
                                    }
                                }
                                RoundButton {
                                    objectName: "deleteOptionButton"
                                    flat: true
                                    onClicked: ctl.deleteOption(option.modelData.id)
                                    contentItem: VXIcon { name: "delete"; size: 20; color: AppTheme.current.mutedText }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        VXButton {
            objectName: "addGroupButton"
            Layout.bottomMargin: 12
            variant: VXButtonVariant.Outlined
            text: "Добавить группу"
            icon: "add"
            action: () => groupDialog.open()
        }
        VXButton {
            objectName: "modifiersDoneButton"
            Layout.bottomMargin: 12
            Layout.rightMargin: 16
            text: "Готово"
            action: () => dialog.close()
        }
    }

    VXDialog {
        id: groupDialog
        objectName: "newGroupDialog"
        maxWidth: 420
        title: "Новая группа модификаторов"

        onAboutToShow: {
            groupName.clear()
            minField.text = "0"
            maxField.text = "1"
            groupName.forceActiveFocus()
        }

        ColumnLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 6
            TextField {
                id: groupName
                objectName: "groupName"
                Layout.fillWidth: true
                placeholderText: "Название (например: Выберите соус)"
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        text: "Мин. выбора"
                        font: AppTypography.labelMedium.font
                        color: AppTheme.current.mutedText
                    }
                    NumberField {
                        id: minField
                        objectName: "groupMin"
                        Layout.fillWidth: true
                        kind: NumberValidator.Quantity
                        placeholderText: "0"
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        text: "Макс. выбора"
                        font: AppTypography.labelMedium.font
                        color: AppTheme.current.mutedText
                    }
                    NumberField {
                        id: maxField
                        objectName: "groupMax"
                        Layout.fillWidth: true
                        kind: NumberValidator.Quantity
                        placeholderText: "1"
                    }
                }
            }
            Label {
                Layout.fillWidth: true
                visible: minField.error.length > 0 || maxField.error.length > 0
                text: minField.error.length > 0 ? minField.error : maxField.error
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
                objectName: "createGroupButton"
                text: "Создать"
                flat: true
                enabled: minField.error.length === 0 && maxField.error.length === 0
                font.capitalization: Font.MixedCase
                onClicked: if (ctl.addGroup(groupName.text, minField.text, maxField.text)) groupDialog.close()
            }
        }
    }

    VXDialog {
        id: optionDialog
        objectName: "newOptionDialog"
        property string groupId: ""
        function openFor(id) {
            groupId = id
            open()
        }
        maxWidth: 420
        title: "Добавить опцию"

        onAboutToShow: {
            optionName.clear()
            surcharge.text = "0"
            optionName.forceActiveFocus()
        }

        ColumnLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 6
            TextField {
                id: optionName
                objectName: "optionName"
                Layout.fillWidth: true
                placeholderText: "Название (например: Сырный соус)"
            }
            Label {
                Layout.topMargin: 8
                text: "Наценка (сом)"
                font: AppTypography.labelMedium.font
                color: AppTheme.current.mutedText
            }
            NumberField {
                id: surcharge
                objectName: "optionSurcharge"
                Layout.fillWidth: true
                kind: NumberValidator.Money
                placeholderText: "0"
            }
            Label {
                Layout.fillWidth: true
                visible: surcharge.error.length > 0
                text: surcharge.error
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
                objectName: "createOptionButton"
                text: "Добавить"
                flat: true
                enabled: surcharge.error.length === 0
                font.capitalization: Font.MixedCase
                onClicked: if (ctl.addOption(optionDialog.groupId, optionName.text, surcharge.text)) optionDialog.close()
            }
        }
    }

    VXDialog {
        id: deleteDialog
        objectName: "deleteGroupDialog"
        property string groupId: ""
        function openFor(id) {
            groupId = id
            open()
        }
        maxWidth: 400
        title: "Удалить группу?"

        Label {
            width: deleteDialog.availableWidth
            text: "Все опции внутри этой группы будут также удалены."
            wrapMode: Text.Wrap
            font: AppTypography.bodyMedium.font
        }
        footer: DialogButtonBox {
            Button {
                text: "Отмена"
                flat: true
                font.capitalization: Font.MixedCase
                DialogButtonBox.buttonRole: Dialog.RejectRole
            }
            Button {
                objectName: "confirmDeleteGroup"
                text: "Удалить"
                flat: true
                font.capitalization: Font.MixedCase
                Material.foreground: AppTheme.errorText
                onClicked: {
                    ctl.deleteGroup(deleteDialog.groupId)
                    deleteDialog.close()
                }
            }
        }
    }
}
