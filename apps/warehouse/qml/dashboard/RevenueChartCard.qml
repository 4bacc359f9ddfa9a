import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem
import Velkaro.App

// "Выручка": the period's total and the revenue line by day or by hour.
VXCard {
    id: root

    required property DashboardScreenController ctl

    objectName: "revenueChartCard"

    Column {
        spacing: 12

        Row {
            width: parent.width
            Label {
                width: parent.width - total.implicitWidth
                text: "Выручка"
                elide: Text.ElideRight
                font: AppTypography.headlineSmall.font
                color: AppTheme.current.onSurface
            }
            Label {
                id: total
                objectName: "periodTotal"
                anchors.verticalCenter: parent.verticalCenter
                text: root.ctl.totalText
                font.family: AppTypography.labelLarge.font.family
                font.pixelSize: 16
                font.bold: true
                color: AppTheme.primaryText
            }
        }

        Item {
            width: parent.width
            height: 200

            VXSpinner {
                anchors.centerIn: parent
                visible: root.ctl.chartStatus === DashboardScreenController.Loading
                implicitWidth: 28
                implicitHeight: 28
                strokeWidth: 3
                color: AppTheme.primary
            }
            Label {
                anchors.centerIn: parent
                visible: root.ctl.chartStatus === DashboardScreenController.Failed
                text: "Ошибка загрузки графика"
                font: AppTypography.bodyMedium.font
                color: AppTheme.errorText
            }
            Label {
                objectName: "chartEmpty"
                anchors.centerIn: parent
                visible: root.ctl.chartStatus === DashboardScreenController.Ready && root.ctl.chartPoints.length === 0
                text: "Нет данных за период"
                font: AppTypography.bodyMedium.font
                color: AppTheme.current.mutedText
            }
            RevenueLineChart {
                objectName: "revenueLine"
                anchors.fill: parent
                visible: root.ctl.chartStatus === DashboardScreenController.Ready && root.ctl.chartPoints.length > 0
                points: root.ctl.chartPoints
                lineColor: AppTheme.primary
                gridColor: AppTheme.current.outline
                labelColor: Qt.rgba(AppTheme.current.onSurface.r, AppTheme.current.onSurface.g,
                                    AppTheme.current.onSurface.b, 0.4)
                surfaceColor: AppTheme.current.surface
            }
        }
    }
}
