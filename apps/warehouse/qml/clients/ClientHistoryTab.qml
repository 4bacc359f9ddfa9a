import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The profile's "История покупок" tab: a spinner while it loads, the error, "История пуста", or
// the purchases newest first.
Item {
    id: tab

    property ClientProfileController profile: null
    readonly property int status: profile !== null ? profile.historyStatus : -1

    BusyIndicator {
        anchors.centerIn: parent
        visible: tab.status === ClientProfileController.Loading
        running: visible
    }
    Label {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 480)
        visible: tab.status === ClientProfileController.Failed
        text: tab.profile ? tab.profile.historyError : ""
        color: AppTheme.errorText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }
    ColumnLayout {
        objectName: "emptyHistory"
        anchors.centerIn: parent
        visible: tab.status === ClientProfileController.Ready && tab.profile.purchases.length === 0
        spacing: 8
        VXIcon { Layout.alignment: Qt.AlignHCenter; name: "history"; size: 56; color: AppTheme.current.mutedText }
        Label { Layout.alignment: Qt.AlignHCenter; text: "История пуста"; color: AppTheme.current.mutedText }
    }
    ListView {
        objectName: "historyList"
        anchors.fill: parent
        anchors.margins: 16
        clip: true
        visible: tab.status === ClientProfileController.Ready
        model: tab.profile ? tab.profile.purchases : []
        ScrollBar.vertical: ScrollBar {}
        delegate: ClientPurchaseEntry {
            width: ListView.view.width
        }
    }
}
