pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem
import Velkaro.App

// The cards of one tab, newest first, or the tab's empty state; pulling down asks for a fresh list.
Item {
    id: root

    required property var orders
    required property string emptyIcon
    required property string emptyText
    required property real pad

    signal refreshRequested()
    signal stepRequested(string orderId, string status)

    ListView {
        id: list
        anchors.fill: parent
        anchors.leftMargin: root.pad
        anchors.rightMargin: root.pad
        visible: root.orders.length > 0
        clip: true
        spacing: 12
        topMargin: 4
        bottomMargin: 24
        model: root.orders
        // Pulling past the top by this much asks for a fresh list.
        readonly property real pullDistance: 72
        onDragEnded: if (contentY < -topMargin - pullDistance) root.refreshRequested()
        ScrollBar.vertical: ScrollBar {}
        delegate: OrderCard {
            id: card
            required property var modelData
            width: ListView.view.width
            order: card.modelData
            onStepRequested: status => root.stepRequested(card.modelData.id, status)
        }
    }

    Column {
        objectName: "emptyState"
        anchors.centerIn: parent
        visible: root.orders.length === 0
        spacing: 12
        VXIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: root.emptyIcon
            color: Qt.rgba(AppTheme.current.onSurface.r, AppTheme.current.onSurface.g, AppTheme.current.onSurface.b, 0.25)
            size: 64
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.emptyText
            font: AppTypography.bodyLarge.font
            color: AppTheme.current.mutedText
        }
    }
}
