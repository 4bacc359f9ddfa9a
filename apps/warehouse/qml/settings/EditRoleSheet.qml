pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// A role: name, optional shared PIN and the permission checklist; a system role shows read-only.
// Made with the role's id (empty for a new role); its rules live in the RoleEditorController.
VXBottomSheet {
    id: sheet
    objectName: "editRoleSheet"

    property string roleId: ""
    readonly property RoleEditorController editor: ctl
    readonly property bool narrowWindow: parent ? parent.width < AppTheme.mediumWidth : true

    onOpened: if (ctl.isNew) nameField.forceActiveFocus()
    onClosed: ctl.dismiss()

    openShare: 0.94
    maxWidth: 640
    contentTop: 28
    fitHeight: (ctl.isSystem ? systemView.implicitHeight : editorView.implicitHeight) + 40
    draggable: false

    enter: Transition { NumberAnimation { property: "y"; from: sheet.parent ? sheet.parent.height : 0; duration: 200; easing.type: Easing.OutCubic } }

    RoleEditorController {
        id: ctl
        objectName: "roleEditorCtl"
        editRoleId: sheet.roleId
        onFinished: sheet.close()
    }

    component Heading: Label {
        font: AppTypography.labelLarge.font
        color: AppTheme.current.onSurface
    }

    // The read-only view of a system role.
    ColumnLayout {
        id: systemView
        objectName: "systemRoleView"
        visible: ctl.isSystem
        x: 20
        width: parent.width - 40
        spacing: 14

        Label {
            Layout.fillWidth: true
            text: ctl.title
            font: AppTypography.headlineSmall.font
            color: AppTheme.current.onSurface
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            text: "Это системная роль. Вы не можете менять её название или доступы."
            wrapMode: Text.Wrap
            color: AppTheme.warningText
        }
        Heading { text: "Права доступа" }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: ctl.permissionChips
                Rectangle {
                    id: chip
                    required property string modelData
                    objectName: "permissionChip"
                    width: chipLabel.implicitWidth + 24
                    height: 32
                    radius: AppTheme.current.chipRadius
                    color: AppTheme.current.chipBackground
                    border.color: AppTheme.current.chipBorderColor
                    Label {
                        id: chipLabel
                        anchors.centerIn: parent
                        text: chip.modelData
                        color: AppTheme.current.onSurface
                    }
                }
            }
        }
        VXButton {
            objectName: "closeRoleButton"
            Layout.fillWidth: true
            Layout.preferredHeight: 48
            text: "Закрыть"
            action: () => sheet.close()
        }
    }

    // The editor: a fixed title, the scrolling fields and checklist, a fixed button row.
    ColumnLayout {
        id: editorView
        objectName: "roleEditorView"
        visible: !ctl.isSystem
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.bottomMargin: 16
        spacing: 12

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Label {
                Layout.fillWidth: true
                text: ctl.title
                font: AppTypography.headlineSmall.font
                color: AppTheme.current.onSurface
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                text: "Настройте доступы и общий PIN-код для этой группы сотрудников"
                font: AppTypography.bodySmall.font
                color: AppTheme.current.mutedText
                wrapMode: Text.Wrap
            }
        }

        Flickable {
            id: fields
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: form.implicitHeight
            contentHeight: form.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            ColumnLayout {
                id: form
                width: fields.width
                spacing: 10

                Heading { text: "Название роли *" }
                TextField {
                    id: nameField
                    objectName: "roleNameField"
                    Layout.fillWidth: true
                    leftPadding: 40
                    placeholderText: "Например: Кассир или Менеджер"
                    text: ctl.name
                    onTextEdited: ctl.name = text
                    VXIcon { x: 10; anchors.verticalCenter: parent.verticalCenter; name: "badge"; size: 20; color: AppTheme.current.mutedText }
                }

                Heading { text: "Общий PIN-код для роли (опционально)" }
                TextField {
                    objectName: "rolePinField"
                    Layout.fillWidth: true
                    leftPadding: 40
                    echoMode: TextInput.Password
                    inputMethodHints: Qt.ImhDigitsOnly
                    placeholderText: ctl.pinRemoval ? "" : "••••"
                    text: ctl.pin
                    onTextEdited: ctl.pin = text
                    VXIcon { x: 10; anchors.verticalCenter: parent.verticalCenter; name: "lock"; size: 20; color: AppTheme.current.mutedText }
                }
                Label {
                    Layout.fillWidth: true
                    text: "Сотрудники с этой ролью смогут входить используя этот PIN-код, если у них нет личного"
                    wrapMode: Text.Wrap
                    font: AppTypography.bodySmall.font
                    color: AppTheme.current.mutedText
                }
                RowLayout {
                    Layout.fillWidth: true
                    visible: ctl.pinStatus !== "" || ctl.canRemovePin
                    Label {
                        objectName: "rolePinStatus"
                        Layout.fillWidth: true
                        text: ctl.pinStatus
                        wrapMode: Text.Wrap
                        font: AppTypography.bodySmall.font
                        color: ctl.pinRemoval ? AppTheme.warningText : AppTheme.current.mutedText
                    }
                    Button {
                        objectName: "removePinButton"
                        visible: ctl.canRemovePin
                        flat: true
                        text: "Убрать PIN-код"
                        Material.foreground: AppTheme.errorText
                        onClicked: ctl.removePin()
                    }
                }

                Heading { Layout.topMargin: 4; text: "Права доступа" }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: checks.implicitHeight + 8
                    radius: 12
                    color: AppTheme.transparent
                    border.color: AppTheme.current.outline
                    ColumnLayout {
                        id: checks
                        x: 4
                        y: 4
                        width: parent.width - 8
                        spacing: 0
                        Repeater {
                            model: ctl.permissionRows
                            CheckBox {
                                id: check
                                required property var modelData
                                objectName: "permission_" + modelData.key
                                Layout.fillWidth: true
                                topPadding: 2
                                bottomPadding: 2
                                text: check.modelData.label
                                checked: check.modelData.checked
                                onToggled: ctl.setPermission(check.modelData.key, checked)
                            }
                        }
                    }
                }
            }
        }

        RowLayout {
            objectName: "roleButtonRow"
            Layout.fillWidth: true
            spacing: 8
            VXButton {
                objectName: "cancelRoleButton"
                Layout.fillWidth: sheet.narrowWindow
                Layout.preferredWidth: sheet.narrowWindow ? 1 : implicitWidth
                Layout.preferredHeight: 48
                variant: sheet.narrowWindow ? VXButtonVariant.Outlined : VXButtonVariant.Text
                text: "Отмена"
                action: () => sheet.close()
            }
            Item { visible: !sheet.narrowWindow; Layout.fillWidth: true }
            Button {
                objectName: "deleteRoleButton"
                visible: ctl.canDelete
                enabled: !ctl.busy
                flat: true
                Layout.preferredHeight: 48
                onClicked: confirmDelete.open()
                background: Rectangle {
                    radius: 12
                    color: AppTheme.transparent
                    border.color: AppTheme.errorText
                }
                contentItem: VXIcon { name: "delete"; size: 22; color: AppTheme.errorText }
            }
            VXButton {
                objectName: "saveRoleButton"
                Layout.fillWidth: sheet.narrowWindow
                Layout.preferredWidth: sheet.narrowWindow ? 1 : implicitWidth
                Layout.preferredHeight: 48
                text: ctl.saveText
                loading: ctl.busy
                action: () => ctl.save()
            }
        }
    }

    // Held by a property rather than declared in the sheet's content, where its height was measured
    // together with the content's and looped.
    readonly property SettingsConfirmDialog deleteDialog: SettingsConfirmDialog {
        id: confirmDelete
        title: "Удалить роль?"
        question: "Сотрудники с этой ролью потеряют доступ. Действие нельзя отменить."
        onConfirmed: ctl.confirmDelete()
    }
}
