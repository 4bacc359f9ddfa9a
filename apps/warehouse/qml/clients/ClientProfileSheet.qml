pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// One client's profile, rising from the bottom: the header, the info tab (debt card with the
// repayment, figures, contacts, notes) and the purchase history. Everything comes from the
// ClientProfileController it is opened with.
VXBottomSheet {
    id: sheet
    objectName: "clientProfileSheet"

    property ClientProfileController profile: null

    function openFor(controller) {
        if (!controller) return
        profile = controller
        tabs.currentIndex = 0
        open()
    }

    openShare: 0.85
    closeBelow: 0
    maxWidth: 720
    onClosed: {
        payDialog.close()
        profile = null
    }

    enter: Transition { NumberAnimation { property: "y"; from: sheet.parent ? sheet.parent.height : 0; duration: 200; easing.type: Easing.OutCubic } }

    Connections {
        target: sheet.profile
        function onPaid() { payDialog.close() }
        function onEditRequested(editor: EditClientController) { editSheet.openFor(editor) }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ProfileSheetHeader {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 16
            initials: sheet.profile ? sheet.profile.letter : ""
            name: sheet.profile ? sheet.profile.name : ""
            subtitle: sheet.profile ? sheet.profile.typeLabel : ""
            editObjectName: "editClientButton"
            onEditClicked: sheet.profile.edit()
            onCloseClicked: sheet.close()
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

            ClientInfoTab {
                profile: sheet.profile
                onRepayRequested: payDialog.ask()
            }
            ClientHistoryTab {
                profile: sheet.profile
            }
        }
    }

    ClientPayDebtDialog {
        id: payDialog
        profile: sheet.profile
    }

    EditClientSheet {
        id: editSheet
    }
}
