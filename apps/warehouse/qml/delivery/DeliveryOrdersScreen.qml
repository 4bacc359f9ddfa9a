pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The marketplace orders of the selected warehouse: "Сборка" with the orders still to handle and the
// number of them, "История" with the delivered and cancelled ones. Pulling a list down loads it
// again; a step of a card shows a spinner until the backend has answered.
Rectangle {
    id: root
    objectName: "deliveryOrdersScreen"
    color: AppTheme.background

    readonly property bool narrow: width < AppTheme.mediumWidth
    readonly property real pad: narrow ? 12 : 24

    DeliveryOrdersScreenController {
        id: ctl
        objectName: "deliveryOrdersController"
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: root.pad - 4
        spacing: 12

        Label {
            Layout.leftMargin: root.pad
            Layout.rightMargin: root.pad
            Layout.fillWidth: true
            text: "Заказы доставки"
            elide: Text.ElideRight
            font: AppTypography.headlineMedium.font
            color: AppTheme.current.onSurface
        }

        TabBar {
            id: tabs
            objectName: "deliveryTabs"
            Layout.fillWidth: true
            Layout.leftMargin: root.pad
            Layout.rightMargin: root.pad
            currentIndex: ctl.currentTab
            onCurrentIndexChanged: ctl.currentTab = currentIndex
            background: Rectangle {
                color: AppTheme.transparent
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 1
                    color: AppTheme.current.dividerColor
                }
            }

            TabButton {
                id: assemblyButton
                objectName: "assemblyTabButton"
                font: AppTypography.labelLarge.font
                contentItem: Item {
                    implicitWidth: children[0].implicitWidth
                    implicitHeight: children[0].implicitHeight
                    Row {
                        anchors.centerIn: parent
                        spacing: 6
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Сборка"
                            font: assemblyButton.font
                            color: assemblyButton.checked ? AppTheme.primaryText : AppTheme.current.mutedText
                        }
                        Rectangle {
                            objectName: "activePill"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: ctl.activeCount > 0
                            height: 20
                            width: Math.max(20, children[0].implicitWidth + 10)
                            radius: 10
                            color: AppTheme.info
                            Label {
                                anchors.centerIn: parent
                                text: ctl.activeCount
                                font.family: AppTypography.labelSmall.font.family
                                font.pixelSize: 11
                                font.weight: Font.Bold
                                color: AppTheme.onAccent
                            }
                        }
                    }
                }
            }
            TabButton {
                id: historyButton
                objectName: "historyTabButton"
                font: AppTypography.labelLarge.font
                contentItem: Label {
                    text: "История"
                    font: historyButton.font
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: historyButton.checked ? AppTheme.primaryText : AppTheme.current.mutedText
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "loadingIndicator"
                anchors.centerIn: parent
                running: ctl.loading
                visible: ctl.loading
            }

            StackLayout {
                anchors.fill: parent
                visible: !ctl.loading
                currentIndex: ctl.currentTab

                OrderList {
                    objectName: "assemblyList"
                    orders: ctl.assembly
                    emptyIcon: "inventory"
                    emptyText: "Нет активных заказов"
                    pad: root.pad
                    onRefreshRequested: ctl.refresh()
                    onStepRequested: (id, status) => ctl.setOrderStatus(id, status)
                }
                OrderList {
                    objectName: "historyList"
                    orders: ctl.history
                    emptyIcon: "history"
                    emptyText: "История пуста"
                    pad: root.pad
                    onRefreshRequested: ctl.refresh()
                }
            }
        }
    }

    // The step on its way: nothing else can be tapped until the backend has answered.
    Popup {
        objectName: "stepSpinner"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        closePolicy: Popup.NoAutoClose
        visible: ctl.stepping
        padding: 24
        background: Rectangle { radius: 16; color: AppTheme.current.dialogBackground }
        // Parented to the overlay, the spinner does not inherit the screen's accent.
        contentItem: BusyIndicator {
            running: true
            Material.accent: AppTheme.primary
        }
    }
}
