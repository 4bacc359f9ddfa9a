pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The staff dialog: employees and roles of the company. Open it with show(), which does nothing for a
// session without the "employees" permission. Only its close button closes it.
VXDialog {
    id: dialog
    objectName: "employeeManagementDialog"

    readonly property StaffDialogController controller: ctl

    function show() {
        if (!ctl.canOpen) return
        ctl.reset()
        open()
    }

    StaffDialogController {
        id: ctl
    }

    closePolicy: Popup.NoAutoClose
    width: Math.max(360, Math.min(600, (parent ? parent.width : 600) * 0.85))
    height: Math.max(400, Math.min(700, (parent ? parent.height : 700) * 0.8))
    padding: 20
    topPadding: 20
    header: null

    background: Rectangle {
        color: AppTheme.current.dialogBackground
        radius: 20
    }

    component Segment: AbstractButton {
        id: seg
        property string iconName
        property bool selected: false
        Layout.fillWidth: true
        implicitHeight: 40
        background: Rectangle {
            radius: 10
            color: seg.selected ? dialog.accent : AppTheme.transparent
        }
        contentItem: Item {
            RowLayout {
                anchors.centerIn: parent
                spacing: 8
                VXIcon {
                    name: seg.iconName
                    size: 18
                    color: seg.selected ? AppTheme.onAccent : AppTheme.current.mutedText
                }
                Label {
                    text: seg.text
                    font.pixelSize: 14
                    font.weight: seg.selected ? Font.Bold : Font.Medium
                    color: seg.selected ? AppTheme.onAccent : AppTheme.current.onSurface
                }
            }
        }
    }

    component Placeholder: ColumnLayout {
        property string icon
        property string title
        property string hint
        spacing: 8
        VXIcon {
            Layout.alignment: Qt.AlignHCenter
            name: parent.icon
            size: 48
            color: AppTheme.current.mutedText
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: parent.title
            font.pixelSize: 15
            color: AppTheme.current.mutedText
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 320
            visible: text !== ""
            text: parent.hint
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 13
            color: AppTheme.current.mutedText
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            VXIcon { name: "people"; size: 26; color: AppTheme.primaryText }
            Label {
                Layout.fillWidth: true
                text: "Управление"
                font.pixelSize: 22
                font.weight: Font.Bold
                color: AppTheme.current.onSurface
            }
            RoundButton {
                objectName: "closeStaffDialog"
                flat: true
                onClicked: dialog.close()
                contentItem: VXIcon { name: "close"; size: 22; color: AppTheme.current.mutedText }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 48
            radius: 12
            color: AppTheme.current.surfaceContainerHighest
            RowLayout {
                anchors.fill: parent
                anchors.margins: 4
                spacing: 4
                Segment {
                    objectName: "employeesTabButton"
                    text: "Сотрудники"
                    iconName: "people"
                    selected: ctl.tab === 0
                    onClicked: ctl.selectTab(0)
                }
                Segment {
                    objectName: "rolesTabButton"
                    text: "Роли"
                    iconName: "admin_panel_settings"
                    selected: ctl.tab === 1
                    onClicked: ctl.selectTab(1)
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            // ---- employees ----
            ColumnLayout {
                id: employeesTab
                anchors.fill: parent
                spacing: 10
                opacity: ctl.tab === 0 ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 200 } }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Button {
                        objectName: "addEmployeeButton"
                        Layout.fillWidth: true
                        highlighted: true
                        text: "Добавить сотрудника"
                        onClicked: employeeForm.openFor(ctl.newEmployee())
                        contentItem: RowLayout {
                            spacing: 8
                            Item { Layout.fillWidth: true }
                            VXIcon { name: "person_add"; size: 18; color: AppTheme.onAccent }
                            Label { text: "Добавить сотрудника"; color: AppTheme.onAccent; font.weight: Font.Medium; elide: Text.ElideRight }
                            Item { Layout.fillWidth: true }
                        }
                    }
                    Button {
                        objectName: "exportEmployeesButton"
                        flat: true
                        background: Rectangle {
                            implicitHeight: 40
                            radius: 4
                            color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, AppTheme.dark ? 0.3 : 0.12)
                        }
                        ToolTip.visible: hovered
                        ToolTip.text: "Экспорт в CSV"
                        onClicked: ctl.exportEmployees()
                        contentItem: RowLayout {
                            spacing: 6
                            VXIcon { name: "file_download"; size: 18; color: AppTheme.current.primaryOnTint }
                            Label { text: "CSV"; color: AppTheme.current.primaryOnTint; font.weight: Font.Medium }
                        }
                    }
                }

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    BusyIndicator {
                        anchors.centerIn: parent
                        running: ctl.employeesStatus === StaffDialogController.Loading
                        visible: running
                    }
                    Label {
                        anchors.centerIn: parent
                        width: parent.width
                        visible: ctl.employeesStatus === StaffDialogController.Failed
                        text: ctl.employeesError
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        color: AppTheme.errorText
                    }
                    Placeholder {
                        anchors.centerIn: parent
                        visible: ctl.employeesStatus === StaffDialogController.Ready && ctl.employees.length === 0
                        icon: "people"
                        title: "Нет сотрудников"
                    }
                    ListView {
                        id: employeeList
                        objectName: "employeeList"
                        anchors.fill: parent
                        clip: true
                        visible: ctl.employeesStatus === StaffDialogController.Ready
                        model: ctl.employees
                        boundsBehavior: Flickable.StopAtBounds
                        delegate: Item {
                            id: row
                            required property var modelData
                            required property int index
                            width: employeeList.width
                            height: 64
                            RowLayout {
                                anchors.fill: parent
                                anchors.leftMargin: 4
                                spacing: 12
                                Rectangle {
                                    width: 40
                                    height: 40
                                    radius: 20
                                    color: row.modelData.active ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, AppTheme.dark ? 0.35 : 0.14)
                                                                : AppTheme.current.surfaceContainerHighest
                                    Label {
                                        anchors.centerIn: parent
                                        text: row.modelData.letter
                                        font.pixelSize: 16
                                        font.weight: Font.Bold
                                        color: row.modelData.active ? (AppTheme.current.primaryOnTint)
                                                                    : AppTheme.current.mutedText
                                    }
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Label {
                                        Layout.fillWidth: true
                                        text: row.modelData.name
                                        elide: Text.ElideRight
                                        font.pixelSize: 15
                                        font.weight: Font.DemiBold
                                        font.strikeout: !row.modelData.active
                                        color: row.modelData.active ? AppTheme.current.onSurface : AppTheme.current.mutedText
                                    }
                                    Label {
                                        Layout.fillWidth: true
                                        text: row.modelData.subtitle
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                        font.pixelSize: 13
                                        color: AppTheme.current.mutedText
                                    }
                                }
                                Rectangle {
                                    visible: !row.modelData.active
                                    implicitWidth: offLabel.implicitWidth + 12
                                    implicitHeight: 20
                                    radius: 6
                                    color: Qt.rgba(AppTheme.error.r, AppTheme.error.g, AppTheme.error.b, 0.14)
                                    Label {
                                        id: offLabel
                                        anchors.centerIn: parent
                                        text: "Выкл"
                                        font.pixelSize: 11
                                        font.weight: Font.DemiBold
                                        color: AppTheme.errorText
                                    }
                                }
                                RoundButton {
                                    objectName: "editEmployee" + row.index
                                    flat: true
                                    onClicked: employeeForm.openFor(ctl.editEmployee(row.index))
                                    contentItem: VXIcon { name: "edit"; size: 20; color: AppTheme.current.mutedText }
                                }
                            }
                            Rectangle {
                                anchors.bottom: parent.bottom
                                width: parent.width
                                height: 1
                                visible: row.index < employeeList.count - 1
                                color: AppTheme.current.dividerColor
                            }
                        }
                    }
                }
            }

            // ---- roles ----
            ColumnLayout {
                id: rolesTab
                anchors.fill: parent
                spacing: 10
                opacity: ctl.tab === 1 ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 200 } }

                Button {
                    objectName: "addRoleButton"
                    Layout.fillWidth: true
                    highlighted: true
                    onClicked: roleForm.openFor(ctl.newRole())
                    contentItem: RowLayout {
                        spacing: 8
                        Item { Layout.fillWidth: true }
                        VXIcon { name: "add_moderator"; size: 18; color: AppTheme.onAccent }
                        Label { text: "Создать роль"; color: AppTheme.onAccent; font.weight: Font.Medium }
                        Item { Layout.fillWidth: true }
                    }
                }

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    BusyIndicator {
                        anchors.centerIn: parent
                        running: ctl.rolesStatus === StaffDialogController.Loading
                        visible: running
                    }
                    Label {
                        anchors.centerIn: parent
                        width: parent.width
                        visible: ctl.rolesStatus === StaffDialogController.Failed
                        text: ctl.rolesError
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        color: AppTheme.errorText
                    }
                    Placeholder {
                        anchors.centerIn: parent
                        width: parent.width
                        visible: ctl.rolesStatus === StaffDialogController.Ready && ctl.roles.length === 0
                        icon: "admin_panel_settings"
                        title: "Нет ролей"
                        hint: "Создайте роль для ограничения доступа"
                    }
                    ListView {
                        id: roleList
                        objectName: "roleList"
                        anchors.fill: parent
                        clip: true
                        visible: ctl.rolesStatus === StaffDialogController.Ready
                        model: ctl.roles
                        boundsBehavior: Flickable.StopAtBounds
                        delegate: Item {
                            id: roleRow
                            required property var modelData
                            required property int index
                            width: roleList.width
                            height: 64
                            RowLayout {
                                anchors.fill: parent
                                anchors.leftMargin: 4
                                spacing: 12
                                Rectangle {
                                    width: 40
                                    height: 40
                                    radius: 20
                                    color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, AppTheme.dark ? 0.35 : 0.14)
                                    VXIcon {
                                        anchors.centerIn: parent
                                        name: roleRow.modelData.isSystem ? "shield" : "admin_panel_settings"
                                        size: 20
                                        color: AppTheme.current.primaryOnTint
                                    }
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Label {
                                        Layout.fillWidth: true
                                        text: roleRow.modelData.name
                                        elide: Text.ElideRight
                                        font.pixelSize: 15
                                        font.weight: Font.DemiBold
                                        color: AppTheme.current.onSurface
                                    }
                                    Label {
                                        Layout.fillWidth: true
                                        text: roleRow.modelData.subtitle
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                        font.pixelSize: 13
                                        color: AppTheme.current.mutedText
                                    }
                                }
                                Rectangle {
                                    visible: roleRow.modelData.isSystem
                                    implicitWidth: systemLabel.implicitWidth + 12
                                    implicitHeight: 20
                                    radius: 6
                                    color: AppTheme.current.surfaceContainerHighest
                                    Label {
                                        id: systemLabel
                                        anchors.centerIn: parent
                                        text: "Системная"
                                        font.pixelSize: 11
                                        font.weight: Font.DemiBold
                                        color: AppTheme.current.mutedText
                                    }
                                }
                                RoundButton {
                                    objectName: "editRole" + roleRow.index
                                    visible: !roleRow.modelData.isSystem
                                    flat: true
                                    onClicked: roleForm.openFor(ctl.editRole(roleRow.index))
                                    contentItem: VXIcon { name: "edit"; size: 20; color: AppTheme.current.mutedText }
                                }
                            }
                            Rectangle {
                                anchors.bottom: parent.bottom
                                width: parent.width
                                height: 1
                                visible: roleRow.index < roleList.count - 1
                                color: AppTheme.current.dividerColor
                            }
                        }
                    }
                }
            }
        }
    }

    EmployeeFormDialog { id: employeeForm }
    RoleFormDialog { id: roleForm }
}
