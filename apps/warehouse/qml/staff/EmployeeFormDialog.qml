pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The employee form over the staff dialog; its state and rules live in the EmployeeFormController.
VXDialog {
    id: sheet
    objectName: "employeeFormDialog"

    property EmployeeFormController form: null

    function openFor(controller) {
        if (!controller) return
        form = controller
        open()
        if (form.isNew) nameField.forceActiveFocus()
    }

    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    maxWidth: 460
    sideMargin: 12
    height: Math.min(parent ? parent.height - 24 : 700, content.implicitHeight + 40)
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
                VXIcon {
                    name: sheet.form && !sheet.form.isNew ? "edit" : "person_add"
                    size: 24
                    color: AppTheme.primaryText
                }
                Label {
                    Layout.fillWidth: true
                    text: sheet.form ? sheet.form.title : ""
                    font.pixelSize: 20
                    font.weight: Font.Bold
                    color: AppTheme.current.onSurface
                }
            }

            FieldLabel { text: "Имя сотрудника *" }
            TextField {
                id: nameField
                objectName: "employeeNameField"
                Layout.fillWidth: true
                leftPadding: 40
                text: sheet.form ? sheet.form.name : ""
                onTextEdited: if (sheet.form) sheet.form.name = text
                VXIcon { x: 8; anchors.verticalCenter: parent.verticalCenter; name: "person"; color: AppTheme.current.mutedText; size: 20 }
            }

            FieldLabel { text: "Логин для входа" }
            TextField {
                objectName: "employeeLoginField"
                Layout.fillWidth: true
                leftPadding: 40
                placeholderText: "ABCD-1234"
                text: sheet.form ? sheet.form.login : ""
                onTextEdited: if (sheet.form) sheet.form.login = text
                VXIcon { x: 8; anchors.verticalCenter: parent.verticalCenter; name: "key"; color: AppTheme.current.mutedText; size: 20 }
            }
            RowLayout {
                spacing: 8
                Button {
                    objectName: "generateLoginButton"
                    flat: true
                    onClicked: sheet.form.generateLogin()
                    contentItem: RowLayout {
                        spacing: 6
                        VXIcon { name: "refresh"; size: 18; color: AppTheme.primaryText }
                        Label { text: "Сгенерировать"; color: AppTheme.primaryText; font.weight: Font.Medium }
                    }
                }
                Button {
                    objectName: "copyLoginButton"
                    flat: true
                    onClicked: sheet.form.copyLogin()
                    contentItem: RowLayout {
                        spacing: 6
                        VXIcon { name: "content_copy"; size: 18; color: AppTheme.primaryText }
                        Label { text: "Копировать"; color: AppTheme.primaryText; font.weight: Font.Medium }
                    }
                }
            }

            FieldLabel { text: "Роль" }
            ProgressBar {
                Layout.fillWidth: true
                visible: sheet.form && sheet.form.rolesStatus === EmployeeFormController.Loading
                indeterminate: true
            }
            Label {
                visible: sheet.form && sheet.form.rolesStatus === EmployeeFormController.Failed
                text: "Ошибка загрузки ролей"
                color: AppTheme.errorText
            }
            ComboBox {
                objectName: "employeeRoleBox"
                Layout.fillWidth: true
                visible: sheet.form && sheet.form.rolesStatus === EmployeeFormController.Ready
                model: sheet.form ? sheet.form.roleOptions : []
                currentIndex: sheet.form ? sheet.form.roleIndex : -1
                displayText: currentIndex < 0 ? "—" : currentText
                onActivated: index => sheet.form.selectRole(index)
            }

            FieldLabel { text: "Доступ к складам" }
            ProgressBar {
                Layout.fillWidth: true
                visible: sheet.form && sheet.form.warehousesStatus === EmployeeFormController.Loading
                indeterminate: true
            }
            Label {
                visible: sheet.form && sheet.form.warehousesStatus === EmployeeFormController.Failed
                text: "Ошибка загрузки складов"
                color: AppTheme.errorText
            }
            Label {
                visible: sheet.form && sheet.form.warehousesStatus === EmployeeFormController.Ready
                         && sheet.form.warehouseRows.length === 0
                text: "Нет складов"
                color: AppTheme.current.mutedText
            }
            ColumnLayout {
                spacing: 0
                visible: sheet.form && sheet.form.warehousesStatus === EmployeeFormController.Ready
                         && sheet.form.warehouseRows.length > 0
                CheckBox {
                    id: allBox
                    objectName: "allWarehousesBox"
                    text: "Все склады"
                    checked: sheet.form ? sheet.form.allWarehouses : true
                    onToggled: {
                        sheet.form.setAllWarehouses(checked)
                        checked = Qt.binding(() => sheet.form ? sheet.form.allWarehouses : true)
                    }
                }
                Repeater {
                    model: sheet.form ? sheet.form.warehouseRows : []
                    CheckBox {
                        required property var modelData
                        text: modelData.name
                        checked: modelData.checked
                        onToggled: sheet.form.setWarehouseChecked(modelData.id, checked)
                    }
                }
            }

            Switch {
                objectName: "employeeActiveSwitch"
                visible: sheet.form && !sheet.form.isNew
                text: "Активен"
                checked: sheet.form ? sheet.form.active : true
                onToggled: sheet.form.active = checked
            }

            RowLayout {
                objectName: "snackBarClearance"
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 8
                Button {
                    objectName: "deleteEmployeeButton"
                    visible: sheet.form && !sheet.form.isNew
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
                    objectName: "saveEmployeeButton"
                    highlighted: true
                    text: sheet.form && !sheet.form.isNew ? "Сохранить" : "Создать"
                    onClicked: sheet.form.save()
                }
            }
        }
    }

    StaffConfirmDialog {
        id: confirmDelete
        title: "Удалить сотрудника?"
        question: sheet.form ? sheet.form.deleteQuestion : ""
        onConfirmed: if (sheet.form) sheet.form.confirmDelete()
    }
}
