pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem
import Velkaro.App

// "Топ товаров": the period's best sellers, three until unfolded; how many are ranked is chosen here
// and holds for the top clients too. A row opens to its revenue, profit, margin and last sale.
VXCard {
    id: root

    required property DashboardScreenController ctl

    objectName: "topProductsCard"

    Column {
        spacing: 10

        Row {
            width: parent.width
            spacing: 6
            Label {
                width: parent.width - limits.width - parent.spacing
                anchors.verticalCenter: parent.verticalCenter
                text: "Топ товаров"
                elide: Text.ElideRight
                font: AppTypography.headlineSmall.font
                color: AppTheme.current.onSurface
            }
            Row {
                id: limits
                spacing: 4
                Repeater {
                    model: [5, 10, 20]
                    delegate: Rectangle {
                        id: chip
                        required property int modelData
                        readonly property bool chosen: root.ctl.topLimit === modelData
                        objectName: "topLimit" + modelData
                        width: 36
                        height: 28
                        radius: 8
                        color: chosen ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.15)
                                      : AppTheme.transparent
                        Label {
                            anchors.centerIn: parent
                            text: chip.modelData
                            font: AppTypography.labelMedium.font
                            color: chip.chosen ? AppTheme.primaryText : AppTheme.current.mutedText
                        }
                        TapHandler { onTapped: root.ctl.setTopLimit(chip.modelData) }
                    }
                }
            }
        }

        VXSpinner {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.ctl.topProductsStatus === DashboardScreenController.Loading
            implicitWidth: 28
            implicitHeight: 28
            strokeWidth: 3
            color: AppTheme.primary
        }
        Label {
            visible: root.ctl.topProductsStatus === DashboardScreenController.Failed
            text: "Ошибка загрузки топ-товаров"
            font: AppTypography.bodyMedium.font
            color: AppTheme.errorText
        }
        Label {
            objectName: "topProductsEmpty"
            visible: root.ctl.topProductsStatus === DashboardScreenController.Ready && root.ctl.topProducts.length === 0
            text: "Нет продаж за период"
            font: AppTypography.bodyMedium.font
            color: AppTheme.current.mutedText
        }

        Column {
            width: parent.width
            visible: root.ctl.topProductsStatus === DashboardScreenController.Ready
            Repeater {
                model: root.ctl.topProducts
                delegate: Column {
                    id: line
                    required property var modelData
                    required property int index
                    objectName: "topProductRow"
                    width: parent.width
                    spacing: 4

                    Rectangle {
                        width: parent.width
                        height: 1
                        visible: line.index > 0
                        color: AppTheme.current.outline
                        opacity: 0.5
                    }
                    Row {
                        width: parent.width
                        height: 40
                        spacing: 10
                        DashRankBadge {
                            anchors.verticalCenter: parent.verticalCenter
                            place: line.modelData.place
                            tinted: line.modelData.tinted
                        }
                        Label {
                            width: parent.width - 24 - qty.implicitWidth - 2 * parent.spacing
                            anchors.verticalCenter: parent.verticalCenter
                            text: line.modelData.name
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font: AppTypography.bodyMedium.font
                            color: AppTheme.current.onSurface
                        }
                        Label {
                            id: qty
                            anchors.verticalCenter: parent.verticalCenter
                            text: line.modelData.qtyText
                            font: AppTypography.bodySmall.font
                            color: AppTheme.current.mutedText
                        }
                        TapHandler { onTapped: root.ctl.tapTopProduct(line.index) }
                    }
                    Column {
                        x: 34
                        width: parent.width - x
                        visible: line.modelData.opened
                        bottomPadding: 6
                        DashInfoLine { width: parent.width; label: "Выручка"; value: line.modelData.revenueText }
                        DashInfoLine { width: parent.width; label: "Прибыль"; value: line.modelData.profitText }
                        DashInfoLine { width: parent.width; label: "Маржа"; value: line.modelData.marginText }
                        DashInfoLine {
                            width: parent.width
                            label: "Последняя продажа"
                            value: line.modelData.lastSoldText
                        }
                    }
                }
            }
        }

        Button {
            objectName: "topProductsMore"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.ctl.topProductsStatus === DashboardScreenController.Ready && root.ctl.topProductsButton !== ""
            flat: true
            text: root.ctl.topProductsButton
            onClicked: root.ctl.toggleTopProductsAll()
        }
    }
}
