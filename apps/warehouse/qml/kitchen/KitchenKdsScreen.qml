pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The kitchen display: one ticket per pending order, oldest first, and "Готово к выдаче". The tickets
// are KitchenKdsScreenController's model; lateness is read again whenever the screen redraws.
Rectangle {
    id: root
    objectName: "kitchenKdsScreen"
    color: AppTheme.background

    readonly property bool wide: width >= AppTheme.wideWidth
    readonly property real pad: wide ? 24 : 16

    onWidthChanged: ctl.redraw()
    onHeightChanged: ctl.redraw()

    KitchenKdsScreenController {
        id: ctl
        objectName: "kdsCtl"
    }

    ColumnLayout {
        id: header
        x: root.pad
        y: root.pad
        width: root.width - 2 * root.pad
        spacing: 2
        Label {
            text: "Монитор повара (KDS)"
            font: AppTypography.headlineMedium.font
            color: AppTheme.current.onSurface
            Layout.fillWidth: true
            wrapMode: Text.Wrap
        }
        Label {
            text: "Очередь заказов на приготовление в реальном времени"
            font: AppTypography.bodyMedium.font
            color: AppTheme.current.mutedText
            Layout.fillWidth: true
            wrapMode: Text.Wrap
        }
    }

    Item {
        id: body
        anchors.top: header.bottom
        anchors.topMargin: 16
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: root.pad
        anchors.rightMargin: root.pad

        BusyIndicator {
            anchors.centerIn: parent
            visible: ctl.status === KitchenKdsScreenController.Loading
            running: visible
        }
        Label {
            objectName: "kdsError"
            anchors.centerIn: parent
            width: parent.width
            visible: ctl.status === KitchenKdsScreenController.Failed
            text: ctl.error
            color: AppTheme.errorText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        ColumnLayout {
            objectName: "kdsEmpty"
            anchors.centerIn: parent
            width: parent.width
            visible: ctl.status === KitchenKdsScreenController.Ready && tickets.count === 0
            spacing: 8
            VXIcon {
                Layout.alignment: Qt.AlignHCenter
                name: "restaurant_menu"
                size: 80
                color: AppTheme.current.mutedText
                opacity: 0.5
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: "Нет активных заказов"
                font: AppTypography.headlineSmall.font
                color: AppTheme.current.onSurface
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "Новые заказы официантов появятся здесь мгновенно"
                font: AppTypography.bodyMedium.font
                color: AppTheme.current.mutedText
            }
        }

        GridView {
            id: tickets
            objectName: "kdsTickets"
            anchors.fill: parent
            visible: ctl.status === KitchenKdsScreenController.Ready
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            readonly property int columns: root.wide ? 3 : 1
            cellWidth: width / columns
            cellHeight: cellWidth / (root.wide ? 0.75 : 1.3)
            bottomMargin: root.pad
            model: ctl.tickets
            ScrollBar.vertical: ScrollBar {}
            delegate: Item {
                id: cell
                required property int index
                required property string tableText
                required property string ageText
                required property bool late
                required property string notes
                required property var lines
                required property bool loading
                width: tickets.cellWidth
                height: tickets.cellHeight
                KdsTicketCard {
                    objectName: "kdsTicket" + cell.index
                    anchors.fill: parent
                    anchors.margins: 6
                    tableText: cell.tableText
                    ageText: cell.ageText
                    late: cell.late
                    notes: cell.notes
                    lines: cell.lines
                    loading: cell.loading
                    onReadyRequested: ctl.markReady(cell.index)
                }
            }
        }
    }
}
