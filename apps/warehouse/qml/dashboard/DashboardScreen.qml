import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem
import Velkaro.App

// The analytics home page: header, period chips, quick actions, the key figures and the revenue
// chart, the goods and services, the top lists, the recent operations and the stock alerts.
// The layout comes from DashboardScreenController.layout(window width); the first-run guide lies on top.
Rectangle {
    id: root
    objectName: "dashboardScreen"
    color: AppTheme.background

    // The window's width picks the layout, as on every page of the shell.
    readonly property real windowWidth: Window.window ? Window.window.width : width
    readonly property var layout: dashboardCtl.layout(windowWidth)
    readonly property real pad: layout.margin
    readonly property bool sideBySide: layout.sideBySide
    readonly property real columnWidth: Math.max(0, width - 2 * pad)
    readonly property real gap: 16

    DashboardScreenController {
        id: dashboardCtl
        objectName: "dashboardScreenController"
    }

    Flickable {
        id: page
        objectName: "dashboardPage"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 2 * root.pad
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            x: root.pad
            y: root.pad
            width: root.columnWidth
            spacing: root.gap

            DashboardHeader {
                width: parent.width
                ctl: dashboardCtl
            }

            DashboardDateFilter {
                width: parent.width
                period: dashboardCtl.period
            }

            DashboardQuickActions {
                width: parent.width
                ctl: dashboardCtl
                columns: root.layout.actionColumns
                large: root.layout.largeActions
            }

            KpiRow {
                width: parent.width
                ctl: dashboardCtl
                perRow: root.layout.kpiPerRow
            }

            // The goods and the services cards: side by side on wide windows.
            Flow {
                objectName: "goodsServicesRow"
                width: parent.width
                spacing: root.gap
                GoodsServicesCard {
                    width: root.sideBySide ? (parent.width - root.gap) / 2 : parent.width
                    ctl: dashboardCtl
                    services: false
                }
                GoodsServicesCard {
                    width: root.sideBySide ? (parent.width - root.gap) / 2 : parent.width
                    ctl: dashboardCtl
                    services: true
                }
            }

            Flow {
                width: parent.width
                spacing: root.gap
                RevenueChartCard {
                    width: root.sideBySide ? (parent.width - root.gap) * 3 / 5 : parent.width
                    ctl: dashboardCtl
                }
                TopProductsCard {
                    width: root.sideBySide ? (parent.width - root.gap) * 2 / 5 : parent.width
                    ctl: dashboardCtl
                }
            }

            // Recent operations and top clients, then the stock alerts (left half on wide windows).
            Flow {
                objectName: "operationsRow"
                width: parent.width
                spacing: root.gap
                RecentOperationsCard {
                    width: root.sideBySide ? (parent.width - root.gap) / 2 : parent.width
                    ctl: dashboardCtl
                }
                TopClientsCard {
                    width: root.sideBySide ? (parent.width - root.gap) / 2 : parent.width
                    ctl: dashboardCtl
                }
            }
            StockAlertsCard {
                width: root.layout.halfWidthAlerts ? (parent.width - root.gap) / 2 : parent.width
                ctl: dashboardCtl
            }

            Item {
                width: 1
                height: Math.max(0, root.layout.bottomSpace - root.gap)
                visible: root.layout.bottomSpace > 0
            }
        }
    }

    DashboardOnboardingOverlay {
        anchors.fill: parent
    }
}
