pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// One employee's profile, rising from the bottom: header, then the tabs "Информация",
// "Аналитика" and "Расходы". Everything comes from the EmployeeProfileController it is opened
// with; the view only lays it out and asks before deleting.
VXBottomSheet {
    id: sheet
    objectName: "employeeProfileSheet"

    property EmployeeProfileController profile: null
    readonly property color red: AppTheme.errorText
    readonly property color green: AppTheme.successText
    readonly property color blue: AppTheme.primaryText

    // The edit button: the profile has closed and the editor should open for this employee.
    signal editRequested(string employeeId)

    function openFor(controller) {
        if (!controller) return
        profile = controller
        tabs.currentIndex = 0
        open()
    }

    openShare: 0.9
    closeBelow: 0
    maxWidth: 760
    contentTop: 20
    onClosed: {
        addDialog.close()
        removeDialog.close()
        deleteDialog.close()
        if (profile) profile.release()
        profile = null
    }

    enter: Transition { NumberAnimation { property: "y"; from: sheet.parent ? sheet.parent.height : 0; duration: 200; easing.type: Easing.OutCubic } }

    Connections {
        target: sheet.profile
        function onExpenseAdded() { addDialog.close() }
        function onCloseRequested() { sheet.close() }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ProfileSheetHeader {
            readonly property bool active: sheet.profile !== null && sheet.profile.active
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 8
            Layout.bottomMargin: 8
            avatarColor: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.15)
            initials: sheet.profile ? sheet.profile.initials : ""
            name: sheet.profile ? sheet.profile.name : ""
            subtitle: active ? "Активен" : "Доступ закрыт"
            subtitleColor: active ? sheet.green : sheet.red
            subtitleFont: AppTypography.labelMedium.font
            editObjectName: "editEmployeeButton"
            onEditClicked: {
                const id = sheet.profile ? sheet.profile.employeeId : ""
                sheet.close()
                if (id.length > 0) sheet.editRequested(id)
            }
            onCloseClicked: sheet.close()
        }

        TabBar {
            id: tabs
            objectName: "profileTabs"
            Layout.fillWidth: true
            onCurrentIndexChanged: if (sheet.profile) sheet.profile.showTab(currentIndex)
            TabButton { text: "Информация" }
            TabButton { objectName: "analyticsTab"; text: "Аналитика" }
            TabButton { objectName: "expensesTab"; text: "Расходы" }
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: tabs.currentIndex

            // "Информация"
            ProfileTabPage {
                spacing: 14

                ProfileInfoRow { Layout.fillWidth: true; objectName: "roleRow"; icon: "admin_panel_settings"; caption: "Роль"; value: sheet.profile ? sheet.profile.roleText : "" }
                ProfileInfoRow { Layout.fillWidth: true; objectName: "warehousesRow"; icon: "warehouse"; caption: "Доступ к складам"; value: sheet.profile ? sheet.profile.warehousesText : "" }
                ProfileInfoRow { Layout.fillWidth: true; objectName: "pinRow"; icon: "lock"; caption: "Пин-код защиты"; value: sheet.profile ? sheet.profile.pinText : "" }
                ProfileInfoRow { Layout.fillWidth: true; icon: "calendar"; caption: "Создан"; value: sheet.profile ? sheet.profile.createdText : "" }
                ProfileInfoRow {
                    Layout.fillWidth: true
                    visible: sheet.profile !== null && sheet.profile.phone.length > 0
                    icon: "phone"
                    caption: "Телефон"
                    value: sheet.profile ? sheet.profile.phone : ""
                }

                VXSectionHeader {
                    objectName: "passportHeading"
                    Layout.topMargin: 6
                    visible: sheet.profile !== null && sheet.profile.passportRows.length > 0
                    text: "Паспортные данные"
                }
                Repeater {
                    model: sheet.profile ? sheet.profile.passportRows : []
                    delegate: ProfileInfoRow {
                        required property var modelData
                        Layout.fillWidth: true
                        icon: "badge"
                        caption: modelData.caption
                        value: modelData.value
                    }
                }

                VXSectionHeader { Layout.topMargin: 6; text: "Оплата труда" }
                ProfileInfoRow { Layout.fillWidth: true; icon: "payments"; caption: "Тип"; value: sheet.profile ? sheet.profile.salaryTypeText : "" }
                ProfileInfoRow { Layout.fillWidth: true; objectName: "rateRow"; icon: "wallet"; caption: "Ставка"; value: sheet.profile ? sheet.profile.rateText : "" }
                ProfileInfoRow { Layout.fillWidth: true; icon: "refresh"; caption: "Начисление в оборот"; value: sheet.profile ? sheet.profile.accrualText : "" }

                Button {
                    id: deleteButton
                    objectName: "deleteEmployeeButton"
                    Layout.fillWidth: true
                    Layout.topMargin: 12
                    flat: true
                    text: "Удалить сотрудника"
                    onClicked: deleteDialog.open()
                    contentItem: Label {
                        text: deleteButton.text
                        horizontalAlignment: Text.AlignHCenter
                        color: sheet.red
                        font: AppTypography.labelLarge.font
                    }
                    background: Rectangle {
                        radius: 12
                        color: deleteButton.down ? Qt.rgba(AppTheme.error.r, AppTheme.error.g, AppTheme.error.b, 0.12) : AppTheme.transparent
                        border.width: 1
                        border.color: sheet.red
                    }
                }
            }

            // "Аналитика"
            ProfileTabPage {
                spacing: 14

                Flickable {
                    Layout.fillWidth: true
                    Layout.preferredHeight: chips.implicitHeight
                    contentWidth: chips.implicitWidth
                    flickableDirection: Flickable.HorizontalFlick
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    Row {
                        id: chips
                        spacing: 8
                        Repeater {
                            model: [{ key: "today", label: "Сегодня" }, { key: "7days", label: "7 дней" },
                                    { key: "30days", label: "30 дней" }, { key: "month", label: "Этот месяц" }]
                            delegate: AbstractButton {
                                id: chip
                                required property var modelData
                                readonly property bool chosen: sheet.profile !== null && sheet.profile.period === modelData.key
                                objectName: "periodChip_" + modelData.key
                                implicitHeight: 34
                                implicitWidth: implicitContentWidth + 28
                                onClicked: sheet.profile.selectPeriod(modelData.key)
                                background: Rectangle {
                                    radius: 17
                                    color: chip.chosen ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.18) : AppTheme.transparent
                                    border.width: 1
                                    border.color: chip.chosen ? AppTheme.primary : AppTheme.current.outline
                                }
                                contentItem: Label {
                                    text: chip.modelData.label
                                    horizontalAlignment: Text.AlignHCenter
                                    verticalAlignment: Text.AlignVCenter
                                    font: AppTypography.labelLarge.font
                                    color: chip.chosen ? AppTheme.primaryText : AppTheme.current.onSurface
                                }
                            }
                        }
                    }
                }

                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    visible: sheet.profile !== null && sheet.profile.activityStatus === EmployeeProfileController.Loading
                    running: visible
                }
                Label {
                    objectName: "activityError"
                    Layout.fillWidth: true
                    visible: sheet.profile !== null && sheet.profile.activityStatus === EmployeeProfileController.Failed
                    text: sheet.profile ? sheet.profile.activityError : ""
                    color: sheet.red
                    wrapMode: Text.Wrap
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    visible: sheet.profile !== null && sheet.profile.activityStatus === EmployeeProfileController.Ready
                    spacing: 14
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        ProfileStatCard {
                            objectName: "salesCountCard"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            label: "Чеков"
                            value: sheet.profile ? sheet.profile.salesCountText : ""
                            icon: "receipt"
                            accent: sheet.blue
                        }
                        ProfileStatCard {
                            objectName: "revenueCard"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            label: "Выручка"
                            value: sheet.profile ? sheet.profile.revenueText : ""
                            icon: "wallet"
                            accent: sheet.green
                        }
                    }
                    VXSectionHeader {
                        visible: sheet.profile !== null && sheet.profile.topItems.length > 0
                        icon: "star"
                        iconSize: 20
                        iconColor: AppTheme.current.onSurface
                        text: "Топ 5 продаж сотрудника"
                    }
                    Repeater {
                        model: sheet.profile ? sheet.profile.topItems : []
                        delegate: RowLayout {
                            id: topRow
                            required property var modelData
                            Layout.fillWidth: true
                            spacing: 12
                            Rectangle {
                                Layout.preferredWidth: 34
                                Layout.preferredHeight: 34
                                radius: 17
                                color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12)
                                Label {
                                    anchors.centerIn: parent
                                    text: topRow.modelData.qty
                                    font: AppTypography.labelMedium.font
                                    color: AppTheme.primaryText
                                }
                            }
                            Label {
                                Layout.fillWidth: true
                                text: topRow.modelData.name
                                elide: Text.ElideRight
                                color: AppTheme.current.onSurface
                            }
                            Label {
                                text: topRow.modelData.sum
                                font.weight: Font.DemiBold
                                color: AppTheme.current.onSurface
                            }
                        }
                    }
                    ColumnLayout {
                        objectName: "noSales"
                        Layout.alignment: Qt.AlignHCenter
                        Layout.topMargin: 24
                        visible: sheet.profile !== null && sheet.profile.topItems.length === 0
                        spacing: 8
                        VXIcon { Layout.alignment: Qt.AlignHCenter; name: "inventory"; size: 48; color: AppTheme.current.mutedText }
                        Label { Layout.alignment: Qt.AlignHCenter; text: "Нет данных о продажах"; color: AppTheme.current.mutedText }
                    }
                }
            }

            // "Расходы"
            Item {
                BusyIndicator {
                    anchors.centerIn: parent
                    visible: sheet.profile !== null && sheet.profile.expensesStatus === EmployeeProfileController.Loading
                    running: visible
                }
                Label {
                    anchors.centerIn: parent
                    width: Math.min(parent.width - 32, 480)
                    visible: sheet.profile !== null && sheet.profile.expensesStatus === EmployeeProfileController.Failed
                    text: sheet.profile ? sheet.profile.expensesError : ""
                    color: sheet.red
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                }
                ColumnLayout {
                    objectName: "noExpenses"
                    anchors.centerIn: parent
                    visible: sheet.profile !== null && sheet.profile.expensesStatus === EmployeeProfileController.Ready
                             && sheet.profile.expenses.length === 0
                    spacing: 8
                    VXIcon { Layout.alignment: Qt.AlignHCenter; name: "receipt"; size: 56; color: AppTheme.current.mutedText }
                    Label { Layout.alignment: Qt.AlignHCenter; text: "Нет расходов"; font: AppTypography.headlineSmall.font; color: AppTheme.current.mutedText }
                    Label { Layout.alignment: Qt.AlignHCenter; text: "Нажмите + чтобы добавить"; color: AppTheme.current.mutedText }
                }

                ListView {
                    id: expenseList
                    objectName: "expenseList"
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    clip: true
                    spacing: 8
                    topMargin: summary.height + 28
                    bottomMargin: 88
                    visible: sheet.profile !== null && sheet.profile.expensesStatus === EmployeeProfileController.Ready
                             && sheet.profile.expenses.length > 0
                    model: sheet.profile ? sheet.profile.expenses : []
                    ScrollBar.vertical: ScrollBar {}

                    // The summary card sits in the space of the top margin, above the first row.
                    Rectangle {
                        id: summary
                        objectName: "expenseSummary"
                        parent: expenseList.contentItem
                        y: -height - 12
                        width: expenseList.width
                        height: 72
                        radius: 14
                        color: Qt.rgba(AppTheme.error.r, AppTheme.error.g, AppTheme.error.b, 0.08)
                        border.width: 1
                        border.color: Qt.rgba(AppTheme.error.r, AppTheme.error.g, AppTheme.error.b, 0.30)
                        RowLayout {
                            anchors.fill: parent
                            anchors.margins: 14
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Label { text: "Всего расходов"; font: AppTypography.labelMedium.font; color: AppTheme.current.mutedText }
                                Label {
                                    objectName: "expenseTotal"
                                    Layout.fillWidth: true
                                    text: sheet.profile ? sheet.profile.expensesTotalText : ""
                                    font.pixelSize: 20
                                    font.weight: Font.Bold
                                    color: sheet.red
                                }
                            }
                            Label {
                                objectName: "expenseCount"
                                text: sheet.profile ? sheet.profile.expensesCountText : ""
                                color: AppTheme.current.mutedText
                            }
                        }
                    }

                    delegate: SwipeDelegate {
                        id: expenseRow
                        required property var modelData
                        objectName: "expenseRow"
                        width: ListView.view.width
                        padding: 12
                        background: Rectangle {
                            radius: 12
                            color: AppTheme.current.surfaceContainerHighest
                        }
                        contentItem: RowLayout {
                            spacing: 12
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Label {
                                    Layout.fillWidth: true
                                    visible: expenseRow.modelData.comment.length > 0
                                    text: expenseRow.modelData.comment
                                    maximumLineCount: 2
                                    wrapMode: Text.Wrap
                                    elide: Text.ElideRight
                                    color: AppTheme.current.onSurface
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: expenseRow.modelData.date
                                    font: AppTypography.bodySmall.font
                                    color: AppTheme.current.mutedText
                                }
                            }
                            Label {
                                text: expenseRow.modelData.amountText
                                font.weight: Font.Bold
                                color: sheet.red
                            }
                        }
                        swipe.right: Rectangle {
                            width: parent.width
                            height: parent.height
                            radius: 12
                            color: AppTheme.error
                            VXIcon {
                                anchors.right: parent.right
                                anchors.rightMargin: 20
                                anchors.verticalCenter: parent.verticalCenter
                                name: "delete"
                                size: 24
                                color: AppTheme.onAccent
                            }
                        }
                        swipe.onCompleted: removeDialog.ask(expenseRow.modelData.id, expenseRow)
                    }
                }

                RoundButton {
                    objectName: "addExpenseButton"
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 16
                    width: 56
                    height: 56
                    onClicked: {
                        amountField.text = ""
                        commentField.text = ""
                        addDialog.open()
                    }
                    background: Rectangle { radius: 28; color: AppTheme.primary }
                    contentItem: VXIcon { name: "add"; size: 26; color: AppTheme.onAccent }
                }
            }
        }
    }

    // The add-expense dialog.
    VXDialog {
        id: addDialog
        objectName: "addExpenseDialog"
        maxWidth: 420
        title: "Добавить расход"
        closePolicy: Popup.CloseOnEscape
        onOpened: amountField.forceActiveFocus()

        ColumnLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 12
            Label {
                Layout.fillWidth: true
                text: "Для: " + (sheet.profile ? sheet.profile.name : "")
                elide: Text.ElideRight
                color: AppTheme.current.mutedText
            }
            TextField {
                id: amountField
                objectName: "expenseAmountField"
                Layout.fillWidth: true
                placeholderText: "Сумма"
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                validator: RegularExpressionValidator { regularExpression: /^\d*([.,]\d*)?$/ }
            }
            TextArea {
                id: commentField
                objectName: "expenseCommentField"
                Layout.fillWidth: true
                Layout.preferredHeight: Math.max(implicitHeight, 64)
                placeholderText: "Комментарий (обед, дорога и т.д.)"
                wrapMode: TextEdit.Wrap
            }
        }

        footer: RowLayout {
            spacing: 8
            Item { Layout.fillWidth: true }
            Button {
                text: "Отмена"
                flat: true
                onClicked: addDialog.close()
            }
            Button {
                objectName: "addExpenseConfirm"
                Layout.rightMargin: 8
                text: "Добавить"
                flat: true
                // Busy while the write runs: a second press adds nothing.
                enabled: sheet.profile !== null && !sheet.profile.adding
                onClicked: sheet.profile.addExpense(amountField.text, commentField.text)
            }
        }
    }

    // The removal confirmation of one expense; closing it any other way answers no.
    VXDialog {
        id: removeDialog
        objectName: "removeExpenseDialog"
        property string expenseId
        property SwipeDelegate row: null
        function ask(id, swiped) {
            expenseId = id
            row = swiped
            open()
        }
        maxWidth: 420
        title: "Удалить расход?"
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        // Any way of closing other than "Удалить" answers no: the row springs back.
        onClosed: {
            if (row) row.swipe.close()
            row = null
        }

        Label {
            width: parent.width
            text: sheet.profile && removeDialog.expenseId.length > 0 ? sheet.profile.removeQuestion(removeDialog.expenseId) : ""
            wrapMode: Text.Wrap
            color: AppTheme.current.onSurface
        }
        footer: RowLayout {
            spacing: 8
            Item { Layout.fillWidth: true }
            Button { text: "Отмена"; flat: true; onClicked: removeDialog.close() }
            Button {
                objectName: "removeExpenseConfirm"
                Layout.rightMargin: 8
                text: "Удалить"
                flat: true
                Material.foreground: AppTheme.errorText
                onClicked: {
                    const id = removeDialog.expenseId
                    removeDialog.row = null
                    removeDialog.close()
                    sheet.profile.removeExpense(id)
                }
            }
        }
    }

    // The deletion confirmation of the employee.
    VXDialog {
        id: deleteDialog
        objectName: "deleteEmployeeDialog"
        maxWidth: 440
        title: "Удалить профиль?"
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

        Label {
            width: parent.width
            text: sheet.profile ? sheet.profile.deleteQuestion : ""
            wrapMode: Text.Wrap
            color: AppTheme.current.onSurface
        }
        footer: RowLayout {
            spacing: 8
            Item { Layout.fillWidth: true }
            Button { text: "Отмена"; flat: true; onClicked: deleteDialog.close() }
            Button {
                objectName: "deleteEmployeeConfirm"
                Layout.rightMargin: 8
                text: "Удалить"
                flat: true
                Material.foreground: AppTheme.errorText
                onClicked: {
                    deleteDialog.close()
                    sheet.profile.deleteEmployee()
                }
            }
        }
    }
}
