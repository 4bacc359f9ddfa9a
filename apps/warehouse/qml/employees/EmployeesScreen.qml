pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The staff section: title and head count, search, the employee cards and the add button.
// Everything shown comes from EmployeesScreenController; the view only lays it out.
Rectangle {
    id: root
    objectName: "employeesScreen"
    color: AppTheme.background

    readonly property bool wide: width >= AppTheme.wideWidth
    readonly property real pad: wide ? 24 : 16
    // Narrow windows keep a strip free at the bottom, so the last card clears the add button.
    readonly property real bottomStrip: wide ? 0 : 80

    EmployeesScreenController {
        id: ctl
        objectName: "employeesScreenController"
        onEditRequested: editor => sheet.openFor(editor)
        onProfileRequested: id => profileSheet.openFor(ctl.profileFor(id))
    }

    ColumnLayout {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: root.pad
        spacing: 12

        ColumnLayout {
            spacing: 2
            Label {
                text: "Сотрудники"
                font: AppTypography.headlineMedium.font
                color: AppTheme.current.onSurface
            }
            Label {
                objectName: "countLine"
                visible: text.length > 0
                text: ctl.countText
                font: AppTypography.bodyMedium.font
                color: AppTheme.current.mutedText
            }
        }

        TextField {
            objectName: "searchField"
            Layout.fillWidth: true
            placeholderText: "Поиск по имени или телефону..."
            leftPadding: 40
            onTextEdited: ctl.setSearch(text)
            VXIcon {
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                name: "search"
                size: 20
                color: AppTheme.current.mutedText
            }
        }
    }

    Item {
        id: area
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        anchors.topMargin: 12
        anchors.leftMargin: root.pad
        anchors.rightMargin: root.pad

        ListView {
            id: list
            objectName: "employeeList"
            anchors.fill: parent
            clip: true
            spacing: 8
            topMargin: 4
            bottomMargin: root.pad + root.bottomStrip + (root.wide ? 64 : 0)
            boundsBehavior: Flickable.StopAtBounds
            visible: ctl.listStatus === EmployeesScreenController.Ready
            model: ctl.cards
            ScrollBar.vertical: ScrollBar {}
            delegate: EmployeeCard {
                required property var modelData
                width: ListView.view.width
                employee: modelData
                onOpened: ctl.openProfile(modelData.id)
            }
        }

        BusyIndicator {
            anchors.centerIn: parent
            visible: ctl.listStatus === EmployeesScreenController.Loading
            running: visible
        }

        Label {
            objectName: "listError"
            anchors.centerIn: parent
            width: Math.min(parent.width, 480)
            visible: ctl.listStatus === EmployeesScreenController.Failed
            text: ctl.listError
            color: AppTheme.errorText
            font: AppTypography.bodyMedium.font
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }

        ColumnLayout {
            objectName: "emptyList"
            anchors.centerIn: parent
            anchors.verticalCenterOffset: -root.bottomStrip / 2
            width: Math.min(parent.width, 420)
            visible: ctl.emptyTitle.length > 0
            spacing: 10
            VXIcon {
                Layout.alignment: Qt.AlignHCenter
                name: "people"
                size: 72
                color: Qt.rgba(AppTheme.current.mutedText.r, AppTheme.current.mutedText.g,
                               AppTheme.current.mutedText.b, 0.5)
            }
            Label {
                objectName: "emptyTitle"
                Layout.alignment: Qt.AlignHCenter
                text: ctl.emptyTitle
                font: AppTypography.headlineSmall.font
                color: AppTheme.current.mutedText
            }
            Label {
                Layout.fillWidth: true
                text: "Нажмите «Добавить» для создания карточки профиля"
                font: AppTypography.bodyMedium.font
                color: AppTheme.current.mutedText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }

    // The floating, extended add button.
    AbstractButton {
        id: addButton
        objectName: "addEmployeeButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: root.pad
        anchors.bottomMargin: root.pad
        implicitHeight: 52
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        leftPadding: 20
        rightPadding: 20
        onClicked: ctl.add()
        background: Rectangle {
            radius: 16
            color: addButton.down ? Qt.darker(AppTheme.primary, 1.15)
                                  : addButton.hovered ? Qt.lighter(AppTheme.primary, 1.08) : AppTheme.primary
        }
        contentItem: RowLayout {
            spacing: 10
            VXIcon { name: "person_add"; size: 22; color: AppTheme.onAccent }
            Label {
                text: "Добавить"
                color: AppTheme.onAccent
                font: AppTypography.labelLarge.font
            }
        }
    }

    EmployeeProfileSheet {
        id: profileSheet
        onEditRequested: id => ctl.edit(id)
    }

    EditEmployeeSheet {
        id: sheet
    }
}
