pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The customers' requests: the active ones with their moves, then the finished ones. Pulling the list
// down loads it again.
Item {
    id: root
    objectName: "serviceRequestsTab"

    property real pad: 16

    ServiceRequestsTabController {
        id: ctl
        objectName: "serviceRequestsController"
    }

    Flickable {
        id: flick
        objectName: "requestList"
        anchors.fill: parent
        visible: ctl.status === ServiceRequestsTabController.Ready
                 && (ctl.active.length > 0 || ctl.finished.length > 0)
        contentHeight: column.implicitHeight + 24
        clip: true
        // Pulling past the top by this much asks for a fresh list.
        readonly property real pullDistance: 72
        onDragEnded: if (contentY < -pullDistance) ctl.refresh()
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: root.pad
            y: 4
            width: flick.width - 2 * root.pad
            spacing: 10

            RowLayout {
                objectName: "activeHeader"
                visible: ctl.active.length > 0
                spacing: 8
                Rectangle { width: 8; height: 8; radius: 4; color: AppTheme.primary }
                Label {
                    text: "Активные (" + ctl.active.length + ")"
                    font.family: AppTypography.labelLarge.font.family
                    font.pixelSize: AppTypography.labelLarge.font.pixelSize
                    font.weight: Font.Bold
                    color: AppTheme.current.onSurface
                }
            }
            Repeater {
                model: ctl.active
                delegate: RequestCard {
                    id: activeCard
                    required property var modelData
                    Layout.fillWidth: true
                    request: activeCard.modelData
                    workColor: ctl.workColor
                    onMoveRequested: status => ctl.move(activeCard.modelData.id, status)
                    onCompleteRequested: completeDialog.openFor(activeCard.modelData.id)
                    onPhoneTapped: ctl.callPhone(activeCard.modelData.phone)
                }
            }
            Item {
                visible: ctl.active.length > 0 && ctl.finished.length > 0
                implicitHeight: 8
            }
            Label {
                objectName: "finishedHeader"
                visible: ctl.finished.length > 0
                text: "Завершённые (" + ctl.finished.length + ")"
                font: AppTypography.labelLarge.font
                color: AppTheme.current.mutedText
            }
            Repeater {
                model: ctl.finished
                delegate: RequestCard {
                    id: finishedCard
                    required property var modelData
                    Layout.fillWidth: true
                    request: finishedCard.modelData
                    workColor: ctl.workColor
                    onPhoneTapped: ctl.callPhone(finishedCard.modelData.phone)
                }
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: ctl.status === ServiceRequestsTabController.Loading
        running: visible
    }
    Label {
        anchors.centerIn: parent
        width: parent.width - 2 * root.pad
        visible: ctl.status === ServiceRequestsTabController.Failed
        text: ctl.error
        color: AppTheme.errorText
        font: AppTypography.bodyMedium.font
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }
    ColumnLayout {
        objectName: "emptyRequests"
        anchors.centerIn: parent
        width: parent.width - 2 * root.pad
        visible: ctl.status === ServiceRequestsTabController.Ready && ctl.active.length === 0
                 && ctl.finished.length === 0
        spacing: 8
        VXIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "inbox"
            size: 64
            color: AppTheme.current.mutedText
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Нет заявок"
            font: AppTypography.headlineSmall.font
            color: AppTheme.current.onSurface
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Когда клиенты закажут вашу услугу\nв Триво — заявка появится здесь"
            font: AppTypography.bodyMedium.font
            color: AppTheme.current.mutedText
        }
    }

    CompleteRequestDialog {
        id: completeDialog
        controller: ctl
    }
}
