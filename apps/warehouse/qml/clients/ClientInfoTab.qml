import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The profile's "Информация" tab: the debt card, the purchase figures, the contacts and the notes.
ProfileTabPage {
    id: tab

    property ClientProfileController profile: null
    readonly property bool hasNotes: profile !== null && profile.notes.length > 0

    signal repayRequested()

    ClientDebtCard {
        Layout.fillWidth: true
        profile: tab.profile
        onRepayRequested: tab.repayRequested()
    }

    ClientStatCard {
        Layout.fillWidth: true
        highlight: true
        label: "Сумма покупок"
        value: tab.profile ? tab.profile.totalSpentText : ""
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        ClientStatCard {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: "Всего покупок"
            value: tab.profile ? tab.profile.purchasesText : ""
        }
        ClientStatCard {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: "Средний чек"
            value: tab.profile ? tab.profile.averageText : ""
        }
    }

    VXSectionHeader { text: "Контакты"; Layout.topMargin: 4 }
    RowLayout {
        spacing: 10
        VXIcon { name: "phone"; size: 18; color: AppTheme.current.mutedText }
        Label { objectName: "phoneLine"; text: tab.profile ? tab.profile.phoneText : ""; color: AppTheme.current.onSurface }
    }
    RowLayout {
        spacing: 10
        VXIcon { name: "email"; size: 18; color: AppTheme.current.mutedText }
        Label { objectName: "emailLine"; text: tab.profile ? tab.profile.emailText : ""; color: AppTheme.current.onSurface }
    }

    VXSectionHeader { visible: tab.hasNotes; text: "Примечание"; Layout.topMargin: 4 }
    Label {
        Layout.fillWidth: true
        visible: tab.hasNotes
        text: tab.profile ? tab.profile.notes : ""
        wrapMode: Text.Wrap
        color: AppTheme.current.onSurface
    }
}
