pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// One client's profile, rising from the bottom: the header, the info tab (debt card with the
// repayment, figures, contacts, notes) and the purchase history. Everything comes from the
// ClientProfileController it is opened with.
Popup {
    id: sheet
    objectName: "clientProfileSheet"

    property ClientProfileController profile: null
    readonly property color red: AppTheme.errorText
    readonly property color green: AppTheme.successText
    readonly property color indigo: AppTheme.primaryText

    function openFor(controller) {
        if (!controller) return
        profile = controller
        tabs.currentIndex = 0
        open()
    }

    parent: Overlay.overlay
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.accent: AppTheme.primary
    Material.foreground: AppTheme.foreground
    modal: true
    width: Math.min(parent ? parent.width : 600, 720)
    height: parent ? parent.height * 0.85 : 700
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: {
        payDialog.close()
        profile = null
    }

    background: Rectangle {
        color: AppTheme.current.sheetBackground
        radius: AppTheme.current.sheetTopRadius
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
    }

    enter: Transition { NumberAnimation { property: "y"; from: sheet.parent ? sheet.parent.height : 0; duration: 200; easing.type: Easing.OutCubic } }

    Connections {
        target: sheet.profile
        function onPaid() { payDialog.close() }
        function onEditRequested(editor: EditClientController) { editSheet.openFor(editor) }
    }

    component Heading: Label {
        font: AppTypography.labelLarge.font
        color: AppTheme.current.onSurface
    }

    component StatCard: Rectangle {
        id: stat
        property string label
        property string value
        property bool highlight: false
        implicitHeight: statColumn.implicitHeight + 28
        radius: 12
        color: highlight ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.10) : Qt.rgba(AppTheme.current.onSurface.r, AppTheme.current.onSurface.g, AppTheme.current.onSurface.b, 0.08)
        border.width: highlight ? 1 : 0
        border.color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.35)
        ColumnLayout {
            id: statColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.margins: 14
            spacing: 4
            Label {
                text: stat.label
                font: AppTypography.labelMedium.font
                color: stat.highlight ? AppTheme.primaryText : AppTheme.current.mutedText
            }
            Label {
                Layout.fillWidth: true
                text: stat.value
                elide: Text.ElideRight
                font.pixelSize: stat.highlight ? 22 : 16
                font.weight: Font.Bold
                color: AppTheme.current.onSurface
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Header: avatar, name and type, edit and close.
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 12
            Rectangle {
                Layout.preferredWidth: 52
                Layout.preferredHeight: 52
                radius: 26
                color: AppTheme.current.surfaceContainerHighest
                Label {
                    anchors.centerIn: parent
                    text: sheet.profile ? sheet.profile.letter : ""
                    color: AppTheme.primaryText
                    font.pixelSize: 20
                    font.weight: Font.Bold
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    objectName: "profileName"
                    Layout.fillWidth: true
                    text: sheet.profile ? sheet.profile.name : ""
                    elide: Text.ElideRight
                    font: AppTypography.headlineSmall.font
                    color: AppTheme.current.onSurface
                }
                Label {
                    text: sheet.profile ? sheet.profile.typeLabel : ""
                    font: AppTypography.bodyMedium.font
                    color: AppTheme.current.mutedText
                }
            }
            RoundButton {
                objectName: "editClientButton"
                flat: true
                ToolTip.visible: hovered
                ToolTip.text: "Редактировать"
                onClicked: sheet.profile.edit()
                contentItem: VXIcon { name: "edit"; size: 20; color: AppTheme.current.onSurface }
            }
            RoundButton {
                objectName: "closeProfileButton"
                flat: true
                onClicked: sheet.close()
                contentItem: VXIcon { name: "close"; size: 20; color: AppTheme.current.onSurface }
            }
        }

        TabBar {
            id: tabs
            objectName: "profileTabs"
            Layout.fillWidth: true
            TabButton { text: "Информация" }
            TabButton { objectName: "historyTab"; text: "История покупок" }
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: tabs.currentIndex

            // The info tab.
            Flickable {
                id: infoScroller
                contentHeight: info.implicitHeight + 32
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                ColumnLayout {
                    id: info
                    x: 16
                    y: 16
                    width: infoScroller.width - 32
                    spacing: 12

                    // The debt card.
                    Rectangle {
                        objectName: "debtCard"
                        Layout.fillWidth: true
                        visible: sheet.profile !== null && sheet.profile.hasDebt
                        implicitHeight: debtColumn.implicitHeight + 28
                        radius: 12
                        color: Qt.rgba(AppTheme.error.r, AppTheme.error.g, AppTheme.error.b, 0.10)
                        border.width: 1
                        border.color: Qt.rgba(AppTheme.error.r, AppTheme.error.g, AppTheme.error.b, 0.35)
                        ColumnLayout {
                            id: debtColumn
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.top: parent.top
                            anchors.margins: 14
                            spacing: 8
                            RowLayout {
                                Layout.fillWidth: true
                                ColumnLayout {
                                    spacing: 2
                                    Label { text: "Текущий долг"; color: sheet.red; font: AppTypography.labelMedium.font }
                                    Label {
                                        objectName: "debtAmount"
                                        text: sheet.profile ? sheet.profile.debtText : ""
                                        color: sheet.red
                                        font.pixelSize: 22
                                        font.weight: Font.Bold
                                    }
                                }
                                Item { Layout.fillWidth: true }
                                VXButton {
                                    objectName: "repayButton"
                                    text: "Погасить"
                                    action: () => {
                                        amountField.text = ""
                                        payDialog.open()
                                    }
                                }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                visible: sheet.profile !== null && sheet.profile.historyStatus === ClientProfileController.Ready
                                spacing: 6
                                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Qt.rgba(AppTheme.error.r, AppTheme.error.g, AppTheme.error.b, 0.25) }
                                RowLayout {
                                    Layout.fillWidth: true
                                    Label { Layout.fillWidth: true; text: "Накоплено по покупкам:"; color: AppTheme.current.onSurface }
                                    Label { objectName: "accumulated"; text: sheet.profile ? sheet.profile.accumulatedText : ""; color: AppTheme.current.onSurface }
                                }
                                RowLayout {
                                    Layout.fillWidth: true
                                    Label { Layout.fillWidth: true; text: "Всего выплачено:"; color: sheet.green }
                                    Label { objectName: "paidBack"; text: sheet.profile ? sheet.profile.paidText : ""; color: sheet.green }
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    visible: sheet.profile !== null && sheet.profile.debtRows.length > 0
                                    spacing: 6
                                    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Qt.rgba(AppTheme.error.r, AppTheme.error.g, AppTheme.error.b, 0.25) }
                                    Label { text: "История возникновения долга"; font: AppTypography.labelLarge.font; color: AppTheme.current.onSurface }
                                    Repeater {
                                        model: sheet.profile ? sheet.profile.debtRows : []
                                        delegate: RowLayout {
                                            id: debtRow
                                            required property var modelData
                                            Layout.fillWidth: true
                                            Label { Layout.fillWidth: true; text: debtRow.modelData.date; color: AppTheme.current.mutedText }
                                            Label { text: debtRow.modelData.amount; color: sheet.red }
                                        }
                                    }
                                    Label {
                                        objectName: "moreUnpaid"
                                        visible: text.length > 0
                                        text: sheet.profile ? sheet.profile.moreText : ""
                                        color: AppTheme.current.mutedText
                                        font: AppTypography.bodySmall.font
                                    }
                                }
                            }
                        }
                    }

                    StatCard {
                        Layout.fillWidth: true
                        highlight: true
                        label: "Сумма покупок"
                        value: sheet.profile ? sheet.profile.totalSpentText : ""
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        StatCard {
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            label: "Всего покупок"
                            value: sheet.profile ? sheet.profile.purchasesText : ""
                        }
                        StatCard {
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            label: "Средний чек"
                            value: sheet.profile ? sheet.profile.averageText : ""
                        }
                    }

                    Heading { text: "Контакты"; Layout.topMargin: 4 }
                    RowLayout {
                        spacing: 10
                        VXIcon { name: "phone"; size: 18; color: AppTheme.current.mutedText }
                        Label { objectName: "phoneLine"; text: sheet.profile ? sheet.profile.phoneText : ""; color: AppTheme.current.onSurface }
                    }
                    RowLayout {
                        spacing: 10
                        VXIcon { name: "email"; size: 18; color: AppTheme.current.mutedText }
                        Label { objectName: "emailLine"; text: sheet.profile ? sheet.profile.emailText : ""; color: AppTheme.current.onSurface }
                    }

                    Heading {
                        visible: sheet.profile !== null && sheet.profile.notes.length > 0
                        text: "Примечание"
                        Layout.topMargin: 4
                    }
                    Label {
                        Layout.fillWidth: true
                        visible: sheet.profile !== null && sheet.profile.notes.length > 0
                        text: sheet.profile ? sheet.profile.notes : ""
                        wrapMode: Text.Wrap
                        color: AppTheme.current.onSurface
                    }
                }
            }

            // The history tab.
            Item {
                BusyIndicator {
                    anchors.centerIn: parent
                    visible: sheet.profile !== null && sheet.profile.historyStatus === ClientProfileController.Loading
                    running: visible
                }
                Label {
                    anchors.centerIn: parent
                    width: Math.min(parent.width - 32, 480)
                    visible: sheet.profile !== null && sheet.profile.historyStatus === ClientProfileController.Failed
                    text: sheet.profile ? sheet.profile.historyError : ""
                    color: AppTheme.errorText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                }
                ColumnLayout {
                    objectName: "emptyHistory"
                    anchors.centerIn: parent
                    visible: sheet.profile !== null && sheet.profile.historyStatus === ClientProfileController.Ready
                             && sheet.profile.purchases.length === 0
                    spacing: 8
                    VXIcon { Layout.alignment: Qt.AlignHCenter; name: "history"; size: 56; color: AppTheme.current.mutedText }
                    Label { Layout.alignment: Qt.AlignHCenter; text: "История пуста"; color: AppTheme.current.mutedText }
                }
                ListView {
                    id: history
                    objectName: "historyList"
                    anchors.fill: parent
                    anchors.margins: 16
                    clip: true
                    visible: sheet.profile !== null && sheet.profile.historyStatus === ClientProfileController.Ready
                    model: sheet.profile ? sheet.profile.purchases : []
                    ScrollBar.vertical: ScrollBar {}
                    delegate: PurchaseEntry {
                        width: ListView.view.width
                    }
                }
            }
        }
    }

    component PurchaseEntry: ColumnLayout {
        id: entry
        required property var modelData
        required property int index
        property bool expanded: false
        spacing: 0

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; visible: entry.index > 0; color: AppTheme.current.outline; opacity: 0.4 }
        ItemDelegate {
            objectName: "purchaseEntry"
            Layout.fillWidth: true
            onClicked: entry.expanded = !entry.expanded
            contentItem: GridLayout {
                columns: 2
                rowSpacing: 2
                Label { Layout.fillWidth: true; text: "Покупка"; font.weight: Font.DemiBold; color: AppTheme.current.onSurface }
                Label { text: entry.modelData.totalText; font.weight: Font.DemiBold; color: AppTheme.current.onSurface }
                Label { Layout.fillWidth: true; text: entry.modelData.date; color: AppTheme.current.mutedText; font: AppTypography.bodySmall.font }
                Label {
                    text: entry.modelData.statusText
                    color: entry.modelData.owes ? sheet.red : sheet.green
                    font: AppTypography.bodySmall.font
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.bottomMargin: 8
            visible: entry.expanded
            implicitHeight: detail.implicitHeight + 24
            radius: 10
            color: Qt.rgba(AppTheme.current.onSurface.r, AppTheme.current.onSurface.g, AppTheme.current.onSurface.b, 0.08)
            ColumnLayout {
                id: detail
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 12
                spacing: 4
                Label { text: "Товары:"; font.weight: Font.DemiBold; color: AppTheme.current.onSurface }
                Repeater {
                    model: entry.modelData.lines
                    delegate: RowLayout {
                        id: line
                        required property var modelData
                        Layout.fillWidth: true
                        Label { Layout.fillWidth: true; elide: Text.ElideRight; text: line.modelData.name + " x" + line.modelData.quantity; color: AppTheme.current.onSurface }
                        Label { text: line.modelData.amount; color: AppTheme.current.onSurface }
                    }
                }
                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.current.outline; opacity: 0.4 }
                RowLayout {
                    Layout.fillWidth: true
                    Label { Layout.fillWidth: true; text: "Способ оплаты:"; color: AppTheme.current.mutedText }
                    Label { text: entry.modelData.method; color: AppTheme.current.onSurface }
                }
                RowLayout {
                    Layout.fillWidth: true
                    visible: entry.modelData.discountText.length > 0
                    Label { Layout.fillWidth: true; text: "Скидка:"; color: AppTheme.current.mutedText }
                    Label { text: entry.modelData.discountText; color: sheet.red }
                }
                RowLayout {
                    Layout.fillWidth: true
                    visible: entry.modelData.employee.length > 0
                    Label { Layout.fillWidth: true; text: "Кассир:"; color: AppTheme.current.mutedText }
                    Label { text: entry.modelData.employee; color: AppTheme.current.onSurface }
                }
                Label { visible: entry.modelData.notes.length > 0; text: "Заметка:"; color: AppTheme.current.mutedText }
                Label {
                    Layout.fillWidth: true
                    visible: entry.modelData.notes.length > 0
                    text: entry.modelData.notes
                    wrapMode: Text.Wrap
                    color: AppTheme.current.onSurface
                }
            }
        }
    }

    // The repayment dialog.
    Dialog {
        id: payDialog
        objectName: "payDebtDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent ? parent.width - 32 : 360, 400)
        modal: true
        title: "Погасить долг"
        closePolicy: Popup.CloseOnEscape
        Material.theme: AppTheme.dark ? Material.Dark : Material.Light
        Material.accent: AppTheme.primary

        ColumnLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 12
            Label {
                Layout.fillWidth: true
                text: "Текущий долг: " + (sheet.profile ? sheet.profile.debtText : "")
                wrapMode: Text.Wrap
                color: AppTheme.current.onSurface
            }
            Label { text: "Внесенная сумма"; font: AppTypography.labelMedium.font; color: AppTheme.current.mutedText }
            TextField {
                id: amountField
                objectName: "payAmountField"
                Layout.fillWidth: true
                leftPadding: kgs.implicitWidth + 16
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                validator: RegularExpressionValidator { regularExpression: /^\d*([.,]\d*)?$/ }
                Label {
                    id: kgs
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: "KGS "
                    color: AppTheme.current.mutedText
                }
            }
        }

        footer: RowLayout {
            spacing: 8
            Item { Layout.fillWidth: true }
            Button {
                objectName: "cancelPayButton"
                text: "Отмена"
                flat: true
                onClicked: payDialog.close()
            }
            Button {
                objectName: "payButton"
                Layout.rightMargin: 8
                text: "Внести"
                flat: true
                // Busy while a repayment runs: a second press does nothing.
                enabled: sheet.profile !== null && !sheet.profile.paying
                onClicked: sheet.profile.payDebt(amountField.text)
            }
        }
    }

    EditClientSheet {
        id: editSheet
    }
}
