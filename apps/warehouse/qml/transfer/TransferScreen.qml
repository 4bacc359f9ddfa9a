import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The transfer section: the title with its tabs "Новое", "Входящие" and "Исходящие". The new
// transfer shows the catalogue and the invoice side by side on a wide window; on a narrower one the
// catalogue alone, with the invoice in a sheet opened from a bar at the bottom.
Rectangle {
    id: root
    objectName: "transferScreen"
    color: AppTheme.background

    readonly property real windowWidth: Window.window ? Window.window.width : width
    readonly property bool wide: windowWidth >= AppTheme.wideWidth
    // Screenshots open a tab by its index.
    function showTab(index: int) { tabs.currentIndex = index }

    TransferScreenController {
        id: transferCtl
        objectName: "transferController"
        windowWidth: root.windowWidth
        onSent: sheet.close()
        onSheetRequested: if (!root.wide) sheet.open()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: head.implicitHeight
            color: AppTheme.current.surface
            ColumnLayout {
                id: head
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 2
                Label {
                    Layout.leftMargin: 16
                    Layout.topMargin: 12
                    text: "Перемещение"
                    font: AppTypography.headlineSmall.font
                    color: AppTheme.current.onSurface
                }
                Label {
                    Layout.leftMargin: 16
                    text: "Между складами одной группы"
                    font: AppTypography.bodySmall.font
                    color: AppTheme.current.mutedText
                }
                TabBar {
                    id: tabs
                    objectName: "transferTabs"
                    Layout.alignment: Qt.AlignLeft
                    Layout.topMargin: 4
                    background: Item {}
                    TransferTabButton { objectName: "newTab"; label: "Новое" }
                    TransferTabButton {
                        objectName: "inboxTab"
                        label: "Входящие"
                        badge: transferCtl.incomingCount
                        badgeColor: AppTheme.error
                    }
                    TransferTabButton {
                        objectName: "outboxTab"
                        label: "Исходящие"
                        badge: transferCtl.outgoingCount
                        badgeColor: AppTheme.info
                    }
                }
            }
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppTheme.current.dividerColor }
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: tabs.currentIndex

            // The new transfer.
            Item {
                RowLayout {
                    anchors.fill: parent
                    anchors.bottomMargin: bar.visible ? bar.height : 0
                    spacing: 0

                    TransferCatalogPane {
                        ctl: transferCtl
                        windowWidth: root.windowWidth
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                    }
                    Rectangle {
                        visible: root.wide
                        Layout.fillHeight: true
                        implicitWidth: 1
                        color: AppTheme.current.dividerColor
                    }
                    Rectangle {
                        visible: root.wide
                        Layout.preferredWidth: 420
                        Layout.fillHeight: true
                        color: AppTheme.current.surface
                        Loader {
                            anchors.fill: parent
                            active: root.wide
                            Component.onCompleted: setSource("TransferInvoicePane.qml", { ctl: transferCtl, compact: false })
                        }
                    }
                }

                // Narrow: the bar that opens the sheet, shown while the draft has lines.
                Rectangle {
                    id: bar
                    objectName: "invoiceBar"
                    visible: !root.wide && transferCtl.lineCount > 0
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 64
                    color: AppTheme.current.surface
                    Rectangle { anchors.top: parent.top; width: parent.width; height: 1; color: AppTheme.current.dividerColor }
                    MouseArea { anchors.fill: parent; onClicked: sheet.open() }
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        anchors.rightMargin: 16
                        spacing: 12
                        Rectangle {
                            implicitWidth: Math.max(32, qty.implicitWidth + 16)
                            implicitHeight: 28
                            radius: 14
                            color: AppTheme.primary
                            Label { id: qty; anchors.centerIn: parent; text: transferCtl.pieceCount; color: AppTheme.onAccent
                                    font: AppTypography.labelLarge.font }
                        }
                        Label {
                            text: "Накладная"
                            font: AppTypography.labelLarge.font
                            color: AppTheme.current.onSurface
                            Layout.fillWidth: true
                        }
                        Label {
                            objectName: "barTotal"
                            text: transferCtl.totalText
                            font: AppTypography.labelLarge.font
                            color: AppTheme.primaryText
                        }
                        VXIcon { name: "expand"; size: 22; color: AppTheme.current.onSurface }
                    }
                }
            }

            TransferInboxTab {}
            TransferOutboxTab {}
        }
    }

    // Narrow: the invoice as a bottom sheet, opening at 80 % of the window and dragged up to 95 %.
    VXBottomSheet {
        id: sheet
        objectName: "invoiceSheet"
        openShare: 0.8
        TransferInvoicePane {
            anchors.fill: parent
            ctl: transferCtl
            compact: root.windowWidth < AppTheme.mediumWidth
        }
    }
}
