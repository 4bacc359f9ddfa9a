pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The role form over the staff dialog; its state and rules live in the RoleFormController.
VXDialog {
    id: sheet
    objectName: "roleFormDialog"

    property RoleFormController form: null

    function openFor(controller) {
        if (!controller) return
        form = controller
        open()
        if (form.isNew) nameField.forceActiveFocus()
    }

    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    maxWidth: 460
    sideMargin: 12
    height: Math.min(parent ? parent.height - 24 : 760, content.implicitHeight + 40)
    padding: 0
    topPadding: 0
    header: null
    onClosed: {
        if (form) form.dismiss()
        form = null
    }

    background: Rectangle {
        color: AppTheme.current.dialogBackground
        radius: 20
    }

    Connections {
        target: sheet.form
        function onFinished() { sheet.close() }
    }

    component FieldLabel: Label {
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: AppTheme.current.mutedText
    }

    Flickable {
        anchors.fill: parent
        contentHeight: content.implicitHeight + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: content
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 10
            enabled: sheet.form !== null && !sheet.form.busy

            RowLayout {
                spacing: 10
                VXIcon { name: "admin_panel_settings"; size: 24; color: AppTheme.primaryText }
                Label {
                    Layout.fillWidth: true
                    text: sheet.form ? sheet.form.title : ""
                    font.pixelSize: 20
                    font.weight: Font.Bold
                    color: AppTheme.current.onSurface
                }
            }

            FieldLabel { text: "Название роли *" }
            TextField {
                id: nameField
                objectName: "roleNameField"
                Layout.fillWidth: true
                placeholderText: "Например: Продавец"
                text: sheet.form ? sheet.form.name : ""
                onTextEdited: if (sheet.form) sheet.form.name = text
            }

            FieldLabel { text: "PIN-код роли *" }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                TextField {
                    objectName: "rolePinField"
                    Layout.fillWidth: true
                    leftPadding: 40
                    placeholderText: "000000"
                    maximumLength: 6
                    inputMethodHints: Qt.ImhDigitsOnly
                    text: sheet.form ? sheet.form.pin : ""
                    onTextEdited: if (sheet.form) sheet.form.pin = text
                    VXIcon { x: 8; anchors.verticalCenter: parent.verticalCenter; name: "pin"; color: AppTheme.current.mutedText; size: 20 }
                }
                Button {
                    objectName: "generatePinButton"
                    flat: true
                    onClicked: sheet.form.generatePin()
                    contentItem: RowLayout {
                        spacing: 6
                        VXIcon { name: "casino"; size: 18; color: AppTheme.primaryText }
                        Label { text: "Сгенерировать PIN"; color: AppTheme.primaryText; font.weight: Font.Medium }
                    }
                }
            }
            Label {
                Layout.fillWidth: true
                visible: text !== ""
                text: sheet.form ? sheet.form.pinStatus : ""
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: AppTheme.current.mutedText
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 4
                Label {
                    Layout.fillWidth: true
                    text: "Доступ к страницам"
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: AppTheme.current.onSurface
                }
                Button {
                    objectName: "allPermissionsButton"
                    flat: true
                    text: "Все"
                    onClicked: sheet.form.selectAll()
                }
                Button {
                    objectName: "noPermissionsButton"
                    flat: true
                    text: "Сбросить"
                    onClicked: sheet.form.clearAll()
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Repeater {
                model: sheet.form ? sheet.form.permissionRows : []
                RowLayout {
                    id: permissionRow
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 4
                    CheckBox {
                        Layout.fillWidth: true
                        topPadding: 2
                        bottomPadding: 2
                        text: permissionRow.modelData.label
                        checked: permissionRow.modelData.checked
                        onToggled: sheet.form.setPermission(permissionRow.modelData.key, checked)
                    }
                    VXIcon {
                        Layout.rightMargin: 8
                        name: permissionRow.modelData.icon
                        size: 20
                        color: permissionRow.modelData.checked ? AppTheme.primaryText : AppTheme.current.mutedText
                        opacity: permissionRow.modelData.checked ? 1 : 0.5
                    }
                }
                }
            }

            RowLayout {
                objectName: "snackBarClearance"
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 8
                Button {
                    objectName: "deleteRoleButton"
                    visible: sheet.form && sheet.form.canDelete
                    flat: true
                    text: "Удалить"
                    Material.foreground: AppTheme.errorText
                    onClicked: confirmDelete.open()
                }
                Item { Layout.fillWidth: true }
                Button {
                    flat: true
                    text: "Отмена"
                    onClicked: sheet.close()
                }
                Button {
                    objectName: "saveRoleButton"
                    highlighted: true
                    text: sheet.form && !sheet.form.isNew ? "Сохранить" : "Создать"
                    onClicked: sheet.form.save()
                }
            }
        }
    }

    StaffConfirmDialog {
        id: confirmDelete
        title: "Удалить роль?"
        question: ""
        onConfirmed: if (sheet.form) sheet.form.confirmDelete()
    }
}
