pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The waiter terminal: six tables with the state of each table's order; a tap opens the table's
// order sheet. Everything shown comes from WaiterTerminalScreenController.
Rectangle {
    id: root
    objectName: "waiterTerminalScreen"
    color: AppTheme.background

    readonly property bool wide: width >= AppTheme.wideWidth
    readonly property real pad: wide ? 24 : 16
    readonly property color readyColor: AppTheme.success
    readonly property color cookingColor: AppTheme.secondary

    WaiterTerminalScreenController {
        id: ctl
        objectName: "waiterTerminalCtl"
        onSheetRequested: sheet => orderSheet.openFor(sheet)
    }

    Flickable {
        anchors.fill: parent
        contentHeight: content.implicitHeight + 2 * root.pad
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            x: root.pad
            y: root.pad
            width: root.width - 2 * root.pad
            spacing: 16

            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Label {
                    text: "Терминал официанта"
                    font: AppTypography.headlineMedium.font
                    color: AppTheme.current.onSurface
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                }
                Label {
                    text: "Принятие заказов, управление столами и расчет клиентов"
                    font: AppTypography.bodyMedium.font
                    color: AppTheme.current.mutedText
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                }
            }

            BusyIndicator {
                visible: ctl.status === WaiterTerminalScreenController.Loading
                running: visible
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 24
            }
            Label {
                objectName: "terminalError"
                visible: ctl.status === WaiterTerminalScreenController.Failed
                text: ctl.error
                color: AppTheme.errorText
                font: AppTypography.bodyMedium.font
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
                Layout.topMargin: 24
            }

            GridLayout {
                id: grid
                objectName: "tableGrid"
                visible: ctl.status === WaiterTerminalScreenController.Ready
                columns: root.wide ? 4 : 2
                columnSpacing: 12
                rowSpacing: 12
                Layout.fillWidth: true
                readonly property real tileWidth: (content.width - (columns - 1) * columnSpacing) / columns

                Repeater {
                    model: ctl.tables
                    delegate: Item {
                        id: tile
                        required property int index
                        required property var modelData
                        readonly property color stateColor: modelData.ready ? root.readyColor
                                                            : modelData.busy ? root.cookingColor
                                                                             : AppTheme.current.mutedText
                        objectName: "tableTile" + index
                        Layout.preferredWidth: grid.tileWidth
                        Layout.preferredHeight: grid.tileWidth / 1.25

                        Rectangle {
                            anchors.fill: parent
                            radius: 16
                            color: tile.modelData.busy ? Qt.rgba(tile.stateColor.r, tile.stateColor.g, tile.stateColor.b, 0.10) : AppTheme.current.surface
                            border.width: tile.modelData.busy ? 2 : 1
                            border.color: tile.modelData.busy ? tile.stateColor : AppTheme.current.outline
                        }
                        AbstractButton {
                            objectName: "tableTap" + tile.index
                            anchors.fill: parent
                            onClicked: ctl.openTable(tile.index)
                        }
                        ColumnLayout {
                            anchors.fill: parent
                            anchors.margins: 12
                            spacing: 4
                            Item { Layout.fillHeight: true }
                            VXIcon {
                                Layout.alignment: Qt.AlignHCenter
                                name: tile.modelData.busy ? "restaurant" : "table_restaurant"
                                size: 32
                                color: tile.modelData.busy ? tile.stateColor : AppTheme.current.mutedText
                            }
                            Label {
                                Layout.alignment: Qt.AlignHCenter
                                text: tile.modelData.label
                                font: AppTypography.labelLarge.font
                                color: AppTheme.current.onSurface
                            }
                            Label {
                                objectName: "tableAmount"
                                Layout.alignment: Qt.AlignHCenter
                                visible: tile.modelData.busy
                                text: tile.modelData.amountText
                                font: AppTypography.bodyLarge.font
                                color: AppTheme.current.onSurface
                            }
                            Label {
                                objectName: "tableState"
                                Layout.alignment: Qt.AlignHCenter
                                text: tile.modelData.stateText
                                font: AppTypography.labelMedium.font
                                color: tile.stateColor
                                opacity: tile.modelData.busy ? 1 : 0.8
                            }
                            Item { Layout.fillHeight: true }
                        }
                    }
                }
            }
        }
    }

    TableOrderSheet {
        id: orderSheet
        objectName: "tableOrderSheet"
    }
}
