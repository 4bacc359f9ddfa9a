pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The employee editor, rising from the bottom. Its state and every rule live in the
// EditEmployeeController it is opened with.
VXBottomSheet {
    id: sheet
    objectName: "editEmployeeSheet"

    property EditEmployeeController editor: null
    // Below 600 the two buttons share the row equally.
    readonly property bool narrowWindow: parent ? parent.width < AppTheme.mediumWidth : true
    // The content stays above an on-screen keyboard.
    readonly property var inputMethod: Qt.inputMethod
    readonly property real keyboardMargin: inputMethod.visible ? inputMethod.keyboardRectangle.height + 12 : 24

    function openFor(controller) {
        if (!controller) return
        editor = controller
        open()
        if (!editor.isEditing) nameField.forceActiveFocus()
    }

    openShare: 0.94
    maxWidth: 720
    // The kit's handle stands where this form's own stood; the title starts under it as before.
    contentTop: 16
    fitHeight: top.implicitHeight + body.implicitHeight + buttons.implicitHeight + 64 + keyboardMargin
    draggable: false
    onClosed: {
        if (editor) editor.dismiss()
        editor = null
    }

    enter: Transition { NumberAnimation { property: "y"; from: sheet.parent ? sheet.parent.height : 0; duration: 200; easing.type: Easing.OutCubic } }

    Connections {
        target: sheet.editor
        function onFinished() { sheet.close() }
    }

    component FieldLabel: Label {
        font: AppTypography.labelMedium.font
        color: AppTheme.current.mutedText
    }

    component SectionHeading: RowLayout {
        id: heading
        property string icon
        property string title
        Layout.fillWidth: true
        Layout.topMargin: 10
        spacing: 8
        VXIcon { name: heading.icon; size: 20; color: AppTheme.primaryText }
        Label {
            Layout.fillWidth: true
            text: heading.title
            font: AppTypography.labelLarge.font
            color: AppTheme.current.onSurface
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.bottomMargin: sheet.keyboardMargin
        spacing: 0

        ColumnLayout {
            id: top
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 8
            spacing: 12
            Label {
                objectName: "editorTitle"
                Layout.fillWidth: true
                text: sheet.editor ? sheet.editor.title : ""
                font: AppTypography.headlineSmall.font
                color: AppTheme.current.onSurface
                elide: Text.ElideRight
            }
        }

        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 8
            contentHeight: body.implicitHeight + 8
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: body
                x: 20
                width: scroller.width - 40
                spacing: 8
                enabled: sheet.editor !== null

                SectionHeading { icon: "person"; title: "Основные данные"; Layout.topMargin: 0 }
                FieldLabel { text: "Имя сотрудника *" }
                TextField {
                    id: nameField
                    objectName: "employeeNameField"
                    Layout.fillWidth: true
                    text: sheet.editor ? sheet.editor.name : ""
                    onTextEdited: sheet.editor.name = text
                }
                FieldLabel { text: "Номер телефона" }
                TextField {
                    objectName: "employeePhoneField"
                    Layout.fillWidth: true
                    leftPadding: 40
                    inputMethodHints: Qt.ImhDialableCharactersOnly
                    text: sheet.editor ? sheet.editor.phone : ""
                    onTextEdited: sheet.editor.phone = text
                    VXIcon { x: 10; anchors.verticalCenter: parent.verticalCenter; name: "phone"; color: AppTheme.current.mutedText; size: 20 }
                }

                FieldLabel { text: "Пароль для входа *" }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    TextField {
                        id: loginField
                        objectName: "employeeLoginField"
                        Layout.fillWidth: true
                        leftPadding: 40
                        rightPadding: 44
                        placeholderText: "XXXX-XXXX"
                        echoMode: sheet.editor && sheet.editor.loginHidden ? TextInput.Password : TextInput.Normal
                        passwordCharacter: "•"
                        text: sheet.editor ? sheet.editor.login : ""
                        onTextEdited: sheet.editor.login = text
                        VXIcon { x: 10; anchors.verticalCenter: parent.verticalCenter; name: "key"; color: AppTheme.current.mutedText; size: 20 }
                        RoundButton {
                            objectName: "loginEyeButton"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            flat: true
                            implicitWidth: 40
                            implicitHeight: 40
                            onClicked: sheet.editor.loginHidden = !sheet.editor.loginHidden
                            contentItem: VXIcon {
                                size: 20
                                name: sheet.editor && sheet.editor.loginHidden ? "visibility_off" : "visibility"
                                color: AppTheme.current.mutedText
                            }
                        }
                    }
                    RoundButton {
                        objectName: "generateLoginButton"
                        flat: true
                        implicitWidth: 44
                        implicitHeight: 44
                        ToolTip.visible: hovered
                        ToolTip.text: "Сгенерировать пароль"
                        onClicked: sheet.editor.generateLogin()
                        contentItem: VXIcon { name: "refresh"; color: AppTheme.primaryText; size: 20 }
                    }
                    RoundButton {
                        objectName: "copyLoginButton"
                        flat: true
                        implicitWidth: 44
                        implicitHeight: 44
                        ToolTip.visible: hovered
                        ToolTip.text: "Копировать"
                        onClicked: sheet.editor.copyLogin()
                        contentItem: VXIcon { name: "content_copy"; color: AppTheme.primaryText; size: 20 }
                    }
                }
                Label {
                    Layout.fillWidth: true
                    text: "Сотрудник будет использовать его для входа в профиль"
                    font: AppTypography.bodySmall.font
                    color: AppTheme.current.mutedText
                    wrapMode: Text.Wrap
                }

                SectionHeading { icon: "admin_panel_settings"; title: "Доступ и Роли" }
                FieldLabel { text: "Должность (Роль)" }
                ProgressBar {
                    Layout.fillWidth: true
                    visible: sheet.editor !== null && sheet.editor.rolesStatus === EditEmployeeController.Loading
                    indeterminate: true
                }
                Label {
                    visible: sheet.editor !== null && sheet.editor.rolesStatus === EditEmployeeController.Failed
                    text: "Ошибка загрузки ролей"
                    color: AppTheme.errorText
                }
                ComboBox {
                    objectName: "employeeRoleBox"
                    Layout.fillWidth: true
                    visible: sheet.editor !== null && sheet.editor.rolesStatus === EditEmployeeController.Ready
                    model: sheet.editor ? sheet.editor.roleOptions : []
                    currentIndex: sheet.editor ? sheet.editor.roleIndex : -1
                    displayText: currentIndex < 0 ? "" : currentText
                    onActivated: index => sheet.editor.selectRole(index)
                }

                FieldLabel { text: "Доступные склады" }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: warehouses.implicitHeight + 8
                    radius: 12
                    color: AppTheme.transparent
                    border.width: 1
                    border.color: AppTheme.current.outline
                    ColumnLayout {
                        id: warehouses
                        x: 4
                        y: 4
                        width: parent.width - 8
                        spacing: 0
                        CheckBox {
                            objectName: "allWarehousesBox"
                            text: "Все склады"
                            font.bold: checked
                            checked: sheet.editor ? sheet.editor.allWarehouses : true
                            onToggled: sheet.editor.setAllWarehouses(checked)
                        }
                        Rectangle {
                            visible: sheet.editor !== null && !sheet.editor.allWarehouses
                            Layout.fillWidth: true
                            implicitHeight: 1
                            color: AppTheme.current.outline
                        }
                        Repeater {
                            model: sheet.editor && !sheet.editor.allWarehouses ? sheet.editor.warehouseRows : []
                            CheckBox {
                                required property var modelData
                                Layout.fillWidth: true
                                text: modelData.name
                                checked: modelData.checked
                                onToggled: sheet.editor.setWarehouseChecked(modelData.id, checked)
                            }
                        }
                    }
                }

                SectionHeading { icon: "payments"; title: "Зарплата" }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 3
                        spacing: 4
                        FieldLabel { text: "Схема оплаты" }
                        ComboBox {
                            objectName: "salaryTypeBox"
                            Layout.fillWidth: true
                            model: sheet.editor ? sheet.editor.salaryTypeLabels : []
                            currentIndex: sheet.editor ? sheet.editor.salaryTypeIndex : 0
                            onActivated: index => { sheet.editor.salaryTypeIndex = index }
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 2
                        spacing: 4
                        FieldLabel { text: "Ставка / %" }
                        NumberField {
                            objectName: "rateField"
                            Layout.fillWidth: true
                            kind: NumberValidator.Money
                            text: sheet.editor ? sheet.editor.rate : ""
                            onTextEdited: sheet.editor.rate = text
                        }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label {
                            Layout.fillWidth: true
                            text: "Автоматически начислять"
                            color: AppTheme.current.onSurface
                            font: AppTypography.bodyMedium.font
                            wrapMode: Text.Wrap
                        }
                        Label {
                            Layout.fillWidth: true
                            text: "Система будет сама считать ЗП по графику"
                            color: AppTheme.current.mutedText
                            font: AppTypography.bodySmall.font
                            wrapMode: Text.Wrap
                        }
                    }
                    Switch {
                        objectName: "autoDeductSwitch"
                        checked: sheet.editor ? sheet.editor.autoDeduct : false
                        onToggled: sheet.editor.autoDeduct = checked
                    }
                }

                SectionHeading { icon: "badge"; title: "Паспортные данные" }
                FieldLabel { text: "ИНН / ПИН" }
                TextField {
                    objectName: "innField"
                    Layout.fillWidth: true
                    text: sheet.editor ? sheet.editor.inn : ""
                    onTextEdited: sheet.editor.inn = text
                }
                FieldLabel { text: "Серия и номер паспорта" }
                TextField {
                    objectName: "passportNumberField"
                    Layout.fillWidth: true
                    text: sheet.editor ? sheet.editor.passportNumber : ""
                    onTextEdited: sheet.editor.passportNumber = text
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        spacing: 4
                        FieldLabel { text: "Кем выдан" }
                        TextField {
                            objectName: "passportIssuedByField"
                            Layout.fillWidth: true
                            text: sheet.editor ? sheet.editor.passportIssuedBy : ""
                            onTextEdited: sheet.editor.passportIssuedBy = text
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        spacing: 4
                        FieldLabel { text: "Дата выдачи" }
                        TextField {
                            objectName: "passportIssuedDateField"
                            Layout.fillWidth: true
                            placeholderText: "ДД.ММ.ГГГГ"
                            text: sheet.editor ? sheet.editor.passportIssuedDate : ""
                            onTextEdited: sheet.editor.passportIssuedDate = text
                        }
                    }
                }

                SectionHeading {
                    visible: sheet.editor !== null && sheet.editor.isEditing
                    icon: "toggle_on"
                    title: "Статус профиля"
                }
                Rectangle {
                    id: statusBox
                    objectName: "statusBox"
                    readonly property bool on: sheet.editor ? sheet.editor.active : true
                    readonly property color tone: on ? AppTheme.successText : AppTheme.errorText
                    visible: sheet.editor !== null && sheet.editor.isEditing
                    Layout.fillWidth: true
                    implicitHeight: statusRow.implicitHeight + 12
                    radius: 12
                    color: Qt.rgba(statusBox.tone.r, statusBox.tone.g, statusBox.tone.b, 0.1)
                    RowLayout {
                        id: statusRow
                        x: 14
                        y: 6
                        width: parent.width - 20
                        spacing: 8
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Label {
                                Layout.fillWidth: true
                                text: "Профиль активен"
                                color: statusBox.tone
                                font: AppTypography.labelLarge.font
                            }
                            Label {
                                Layout.fillWidth: true
                                text: statusBox.on ? "Сотрудник имеет доступ к системе" : "Доступ к системе закрыт"
                                color: AppTheme.current.mutedText
                                font: AppTypography.bodySmall.font
                                wrapMode: Text.Wrap
                            }
                        }
                        Switch {
                            objectName: "activeSwitch"
                            checked: statusBox.on
                            onToggled: sheet.editor.active = checked
                        }
                    }
                }
            }
        }

        RowLayout {
            id: buttons
            objectName: "snackBarClearance"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 12
            spacing: 12
            Item { visible: !sheet.narrowWindow; Layout.fillWidth: true }
            VXButton {
                objectName: "cancelButton"
                Layout.fillWidth: sheet.narrowWindow
                Layout.preferredWidth: sheet.narrowWindow ? 1 : implicitWidth
                text: "Отмена"
                variant: sheet.narrowWindow ? VXButtonVariant.Outlined : VXButtonVariant.Text
                action: () => sheet.close()
            }
            VXButton {
                objectName: "saveEmployeeButton"
                readonly property bool busy: sheet.editor !== null && sheet.editor.busy
                Layout.fillWidth: sheet.narrowWindow
                Layout.preferredWidth: sheet.narrowWindow ? 1 : Math.max(implicitWidth, 200)
                // While saving, a small spinner stands in place of the label.
                text: busy ? "" : (sheet.editor ? sheet.editor.saveLabel : "")
                loading: busy
                action: () => sheet.editor.save()
            }
        }
    }
}
