pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem
import Velkaro.App

// "Остатки": products out of the normal stock zone, with the counts of each warning zone, three sort
// keys and rows that open to the zone, the period's sales and the last sale.
VXCard {
    id: root

    required property DashboardScreenController ctl

    readonly property bool ready: ctl.stockStatus === DashboardScreenController.Ready

    objectName: "stockAlertsCard"

    Column {
        spacing: 10

        Row {
            width: parent.width
            spacing: 8
            VXIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "inventory"
                size: 22
                color: AppTheme.primaryText
            }
            Label {
                width: parent.width - 22 - badges.width - 2 * parent.spacing
                anchors.verticalCenter: parent.verticalCenter
                text: "Остатки"
                elide: Text.ElideRight
                font: AppTypography.headlineSmall.font
                color: AppTheme.current.onSurface
            }
            Row {
                id: badges
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Repeater {
                    model: root.ctl.stockBadges
                    delegate: DashCountBadge {
                        required property var modelData
                        objectName: "stockBadge"
                        count: modelData.count
                        tint: modelData.color
                    }
                }
            }
        }

        Row {
            spacing: 6
            Repeater {
                model: ["Кол-во", "Продажи", "Застой"]
                delegate: Rectangle {
                    id: chip
                    required property string modelData
                    required property int index
                    readonly property bool chosen: root.ctl.stockSortField === index
                    objectName: "stockSort" + index
                    width: chipRow.implicitWidth + 16
                    height: 28
                    radius: 8
                    color: chosen ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12)
                                  : AppTheme.transparent
                    border.width: chosen ? 1 : 0
                    border.color: AppTheme.primary
                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 2
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: chip.modelData
                            font.family: AppTypography.labelMedium.font.family
                            font.pixelSize: AppTypography.labelMedium.font.pixelSize
                            font.weight: chip.chosen ? Font.DemiBold : Font.Normal
                            color: chip.chosen ? AppTheme.primaryText : AppTheme.current.mutedText
                        }
                        VXIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: chip.chosen
                            name: root.ctl.stockSortAsc ? "arrow_upward" : "arrow_downward"
                            size: 14
                            color: AppTheme.primaryText
                        }
                    }
                    TapHandler { onTapped: root.ctl.tapStockSort(chip.index) }
                }
            }
        }

        VXSpinner {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.ctl.stockStatus === DashboardScreenController.Loading
            implicitWidth: 28
            implicitHeight: 28
            strokeWidth: 3
            color: AppTheme.primary
        }
        Label {
            visible: root.ctl.stockStatus === DashboardScreenController.Failed
            text: "Ошибка загрузки остатков"
            font: AppTypography.bodyMedium.font
            color: AppTheme.errorText
        }
        Label {
            objectName: "stockEmpty"
            visible: root.ready && root.ctl.stockRows.length === 0
            text: "Все товары в норме"
            font: AppTypography.bodyMedium.font
            color: AppTheme.current.mutedText
        }

        Column {
            width: parent.width
            visible: root.ready
            Repeater {
                model: root.ctl.stockRows
                delegate: Column {
                    id: line
                    required property var modelData
                    required property int index
                    objectName: "stockRow"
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
                        height: 36
                        spacing: 10
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 8
                            height: 8
                            radius: 4
                            color: line.modelData.color
                        }
                        Label {
                            width: parent.width - 8 - qty.implicitWidth - 2 * parent.spacing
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
                            font.family: AppTypography.bodyMedium.font.family
                            font.pixelSize: AppTypography.bodyMedium.font.pixelSize
                            font.weight: Font.DemiBold
                            color: line.modelData.color
                        }
                        TapHandler { onTapped: root.ctl.tapStockRow(line.index) }
                    }
                    Column {
                        x: 18
                        width: parent.width - x
                        visible: line.modelData.opened
                        spacing: 4
                        bottomPadding: 8
                        Rectangle {
                            readonly property color zone: line.modelData.color
                            width: zoneLabel.implicitWidth + 16
                            height: 22
                            radius: 11
                            color: Qt.rgba(zone.r, zone.g, zone.b, 0.15)
                            Label {
                                id: zoneLabel
                                anchors.centerIn: parent
                                text: line.modelData.zoneText
                                font: AppTypography.labelSmall.font
                                color: line.modelData.color
                            }
                        }
                        DashInfoLine {
                            width: parent.width
                            label: line.modelData.soldLabel
                            value: line.modelData.soldText
                        }
                        DashInfoLine {
                            width: parent.width
                            visible: line.modelData.lastSoldText !== ""
                            label: "Последняя продажа"
                            value: line.modelData.lastSoldText
                        }
                    }
                }
            }
        }

        Button {
            objectName: "stockMore"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.ready && root.ctl.stockButton !== ""
            flat: true
            text: root.ctl.stockButton
            onClicked: root.ctl.tapStockButton()
        }
    }
}
