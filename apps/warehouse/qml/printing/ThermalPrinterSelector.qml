pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The Bluetooth receipt printer chooser of the receipt settings: a scan when shown, "Поиск" for
// another, and a tap on a device to make it the default printer.
ColumnLayout {
    id: root
    objectName: "thermalPrinterSelector"
    spacing: 8

    ThermalPrinterSelectorController {
        id: ctl
        objectName: "thermalPrinterSelectorCtl"
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        Label {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            Layout.preferredWidth: 0
            text: "BLUETOOTH ПРИНТЕРЫ (ESC/POS)"
            font.pixelSize: 12
            font.weight: Font.DemiBold
            font.letterSpacing: 0.6
            color: AppTheme.current.mutedText
            elide: Text.ElideRight
        }
        // The spinner while a scan runs, else the button; one slot, so the row never re-flows.
        Item {
            Layout.preferredWidth: ctl.scanning ? 24 : scanButton.implicitWidth + 8
            Layout.preferredHeight: 40

            VXSpinner {
                objectName: "scanSpinner"
                anchors.right: parent.right
                anchors.rightMargin: 3
                anchors.verticalCenter: parent.verticalCenter
                visible: ctl.scanning
                width: 18
                height: 18
                color: AppTheme.primary
            }
            RowLayout {
                id: scanButton
                objectName: "scanButton"
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                visible: !ctl.scanning
                spacing: 6
                VXIcon {
                    name: "refresh"
                    size: 18
                    color: AppTheme.primaryText
                }
                Label {
                    text: "Поиск"
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: AppTheme.primaryText
                }
                TapHandler {
                    onTapped: ctl.startScan()
                }
                HoverHandler {
                    cursorShape: Qt.PointingHandCursor
                }
            }
        }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: box.implicitHeight
        radius: 10
        color: AppTheme.transparent
        border.width: 1
        border.color: AppTheme.current.outline

        ColumnLayout {
            id: box
            width: parent.width
            spacing: 0

            Label {
                objectName: "emptyLabel"
                Layout.fillWidth: true
                Layout.margins: 16
                visible: ctl.emptyText !== ""
                text: ctl.emptyText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: AppTheme.current.mutedText
                font.pixelSize: 13
            }

            Repeater {
                model: ctl.devices
                delegate: ItemDelegate {
                    id: row
                    required property var modelData
                    required property int index
                    objectName: "printerRow" + index
                    Layout.fillWidth: true
                    topPadding: 10
                    bottomPadding: 10
                    leftPadding: 16
                    rightPadding: 16
                    onClicked: ctl.choose(row.modelData.address)

                    contentItem: RowLayout {
                        spacing: 14
                        VXIcon {
                            name: "bluetooth"
                            size: 22
                            color: row.modelData.chosen ? AppTheme.primaryText : AppTheme.current.mutedText
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                text: row.modelData.name
                                elide: Text.ElideRight
                                font.pixelSize: 14
                                font.weight: row.modelData.chosen ? Font.DemiBold : Font.Normal
                                color: AppTheme.current.onSurface
                            }
                            Label {
                                Layout.fillWidth: true
                                text: row.modelData.address
                                elide: Text.ElideRight
                                font.pixelSize: 12
                                color: AppTheme.current.mutedText
                            }
                        }
                    }
                }
            }

            // While a scan runs and nothing is found yet, the box keeps some height.
            Item {
                Layout.fillWidth: true
                implicitHeight: 56
                visible: ctl.scanning && ctl.devices.length === 0
            }
        }
    }
}
