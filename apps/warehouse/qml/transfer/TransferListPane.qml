pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The list of one transfer tab: a spinner, the error, the empty hint, or the cards, newest first.
Item {
    id: pane

    required property TransferTabController ctl
    property string emptyTitle
    property string emptyHint

    BusyIndicator {
        anchors.centerIn: parent
        visible: pane.ctl.status === TransferTabController.Loading
        running: visible
    }
    Label {
        anchors.centerIn: parent
        width: parent.width - 32
        visible: pane.ctl.status === TransferTabController.Failed
        text: pane.ctl.errorText
        color: AppTheme.current.mutedText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }
    ColumnLayout {
        objectName: "emptyTab"
        anchors.centerIn: parent
        visible: pane.ctl.status === TransferTabController.Ready && pane.ctl.count === 0
        spacing: 8
        VXIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "tray"
            size: 64
            color: Qt.rgba(AppTheme.current.mutedText.r, AppTheme.current.mutedText.g, AppTheme.current.mutedText.b, 0.5)
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: pane.emptyTitle
            font: AppTypography.bodyLarge.font
            color: AppTheme.current.onSurface
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: pane.emptyHint
            horizontalAlignment: Text.AlignHCenter
            font: AppTypography.bodySmall.font
            color: AppTheme.current.mutedText
        }
    }

    ListView {
        objectName: "transferCards"
        anchors.fill: parent
        anchors.margins: 16
        visible: pane.ctl.status === TransferTabController.Ready && pane.ctl.count > 0
        clip: true
        spacing: 12
        boundsBehavior: Flickable.StopAtBounds
        model: pane.ctl.cards
        ScrollBar.vertical: ScrollBar {}
        delegate: Item {
            id: cell
            required property int index
            required property string title
            required property string sender
            required property string statusLabel
            required property string comment
            required property var lines
            required property string more
            width: ListView.view.width
            implicitHeight: card.implicitHeight
            TransferCard {
                id: card
                width: parent.width
                outgoing: pane.ctl.outgoing
                title: cell.title
                sender: cell.sender
                statusLabel: cell.statusLabel
                comment: cell.comment
                lines: cell.lines
                more: cell.more
                onAcceptClicked: pane.ctl.openAccept(cell.index)
                onRejectClicked: pane.ctl.openReject(cell.index)
                onCancelClicked: pane.ctl.openCancel(cell.index)
            }
        }
    }
}
