pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// "Аналитика доставки": the warehouse's marketplace deliveries over today, the last week or the last
// month, its settlements with the marketplace, the couriers by deliveries and the newest orders.
// Pulling the list down loads the period again.
Rectangle {
    id: root
    objectName: "deliveryAnalyticsScreen"
    color: AppTheme.background

    readonly property bool narrow: width < AppTheme.mediumWidth
    readonly property real pad: narrow ? 12 : 24
    readonly property var figures: ctl.figures
    readonly property color teal: AppTheme.goodsAccent

    DeliveryAnalyticsScreenController {
        id: ctl
        objectName: "analyticsController"
    }

    component MetricCard: VXCard {
        id: metric
        required property string icon
        required property string label
        required property string value
        required property color tone
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        padding: 12
        ColumnLayout {
            width: parent.width
            spacing: 4
            VXIcon {
                name: metric.icon
                size: 22
                color: metric.tone
            }
            Label {
                objectName: "metricValue"
                Layout.fillWidth: true
                text: metric.value
                elide: Text.ElideRight
                font: AppTypography.headlineSmall.font
                color: metric.tone
            }
            Label {
                Layout.fillWidth: true
                text: metric.label
                elide: Text.ElideRight
                font: AppTypography.bodySmall.font
                color: AppTheme.current.mutedText
            }
        }
    }

    component CommissionRow: RowLayout {
        id: commission
        required property string label
        required property string amount
        required property color tone
        Layout.fillWidth: true
        spacing: 8
        Rectangle {
            Layout.preferredWidth: 8
            Layout.preferredHeight: 8
            radius: 4
            color: commission.tone
        }
        Label {
            Layout.fillWidth: true
            text: commission.label
            elide: Text.ElideRight
            font: AppTypography.bodyMedium.font
            color: AppTheme.current.secondaryText
        }
        Label {
            text: commission.amount
            font: AppTypography.labelLarge.font
            color: AppTheme.current.onSurface
        }
    }

    component SettlementRow: RowLayout {
        id: settlement
        required property string label
        required property string amount
        property bool emphasised: false
        property color amountColor: AppTheme.current.onSurface
        Layout.fillWidth: true
        spacing: 8
        Label {
            Layout.fillWidth: true
            text: settlement.label
            elide: Text.ElideRight
            font: settlement.emphasised ? AppTypography.labelLarge.font : AppTypography.bodyMedium.font
            color: settlement.emphasised ? AppTheme.current.onSurface : AppTheme.current.secondaryText
        }
        Label {
            text: settlement.amount
            font: settlement.emphasised ? AppTypography.headlineSmall.font : AppTypography.labelLarge.font
            color: settlement.amountColor
        }
    }

    component SmallBadge: Rectangle {
        id: badge
        required property string text
        required property color tone
        implicitHeight: 18
        implicitWidth: badgeText.implicitWidth + 10
        radius: 5
        color: Qt.rgba(tone.r, tone.g, tone.b, 0.15)
        Label {
            id: badgeText
            anchors.centerIn: parent
            text: badge.text
            font: AppTypography.labelSmall.font
            color: badge.tone
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: root.pad - 4
        spacing: 8

        RowLayout {
            Layout.leftMargin: root.pad
            Layout.rightMargin: root.pad - 8
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: "Аналитика доставки"
                elide: Text.ElideRight
                font: AppTypography.headlineMedium.font
                color: AppTheme.current.onSurface
            }
            ToolButton {
                id: periodButton
                objectName: "periodButton"
                contentItem: VXIcon {
                    name: "calendar"
                    size: 24
                    color: AppTheme.current.onSurface
                }
                onClicked: periodMenu.open()
                Menu {
                    id: periodMenu
                    objectName: "periodMenu"
                    y: periodButton.height
                    Repeater {
                        model: [
                            { label: "Сегодня", value: "today" },
                            { label: "Неделя", value: "week" },
                            { label: "Месяц", value: "month" }
                        ]
                        MenuItem {
                            id: periodItem
                            required property var modelData
                            text: periodItem.modelData.label
                            checkable: true
                            checked: ctl.period === periodItem.modelData.value
                            onTriggered: ctl.selectPeriod(periodItem.modelData.value)
                        }
                    }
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

            Flickable {
                id: flick
                objectName: "analyticsList"
                anchors.fill: parent
                visible: !ctl.loading
                clip: true
                contentWidth: width
                contentHeight: content.implicitHeight + 32
                boundsBehavior: Flickable.DragOverBounds
                readonly property real pullDistance: 72
                onDragEnded: if (contentY < -pullDistance) ctl.loadAnalytics()
                ScrollBar.vertical: ScrollBar {}

                ColumnLayout {
                    id: content
                    x: root.pad
                    width: Math.min(flick.width - 2 * root.pad, 960)
                    spacing: 12

                    Label {
                        objectName: "periodCaption"
                        Layout.topMargin: 4
                        text: ctl.periodCaption
                        font: AppTypography.labelLarge.font
                        color: AppTheme.current.secondaryText
                    }

                    // The debt banner.
                    Rectangle {
                        id: banner
                        objectName: "debtBanner"
                        readonly property string level: root.figures.bannerLevel
                        readonly property color tone: level === "high" ? AppTheme.error
                                                    : level === "medium" ? AppTheme.orange : AppTheme.info
                        Layout.fillWidth: true
                        visible: level.length > 0
                        implicitHeight: bannerRow.implicitHeight + 24
                        radius: 12
                        color: Qt.rgba(tone.r, tone.g, tone.b, 0.12)
                        border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.4)
                        RowLayout {
                            id: bannerRow
                            anchors.fill: parent
                            anchors.margins: 12
                            spacing: 10
                            VXIcon {
                                name: banner.level === "high" ? "warning"
                                    : banner.level === "medium" ? "info" : "account_balance"
                                size: 22
                                color: banner.tone
                            }
                            Label {
                                objectName: "debtBannerText"
                                Layout.fillWidth: true
                                wrapMode: Text.WordWrap
                                text: root.figures.bannerText
                                font: AppTypography.bodyMedium.font
                                color: banner.tone
                            }
                        }
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 10
                        MetricCard {
                            objectName: "ordersMetric"
                            icon: "receipt"
                            label: "Заказов"
                            value: root.figures.total
                            tone: AppTheme.current.onSurface
                        }
                        MetricCard {
                            objectName: "deliveredMetric"
                            icon: "check_circle"
                            label: "Доставлено"
                            value: root.figures.delivered
                            tone: AppTheme.success
                        }
                        MetricCard {
                            objectName: "successMetric"
                            icon: "show_chart"
                            label: "Успешность"
                            value: root.figures.successRate
                            tone: root.teal
                        }
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 10
                        MetricCard {
                            objectName: "revenueMetric"
                            icon: "payments"
                            label: "Выручка товаров"
                            value: root.figures.revenue
                            tone: AppTheme.current.onSurface
                        }
                        MetricCard {
                            objectName: "feesMetric"
                            icon: "delivery_dining"
                            label: "Сборы доставки"
                            value: root.figures.deliveryFees
                            tone: AppTheme.orange
                        }
                    }

                    // The marketplace's commission.
                    VXCard {
                        objectName: "commissionCard"
                        Layout.fillWidth: true
                        ColumnLayout {
                            width: parent.width
                            spacing: 10
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 8
                                VXIcon {
                                    name: "account_balance"
                                    size: 22
                                    color: AppTheme.indigo
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: "Комиссия Trivo"
                                    elide: Text.ElideRight
                                    font: AppTypography.labelLarge.font
                                    color: AppTheme.current.onSurface
                                }
                                Label {
                                    objectName: "platformEarning"
                                    text: root.figures.platformEarning
                                    font: AppTypography.headlineSmall.font
                                    color: AppTheme.indigo
                                }
                            }
                            CommissionRow {
                                objectName: "storeCommission"
                                label: "Штатные курьеры (15%)"
                                amount: root.figures.storeCommission
                                tone: AppTheme.info
                            }
                            CommissionRow {
                                objectName: "freelanceCommission"
                                label: "Фрилансеры (10%)"
                                amount: root.figures.freelanceCommission
                                tone: AppTheme.orange
                            }
                        }
                    }

                    // Settlements with the marketplace: the same whatever the period.
                    VXCard {
                        objectName: "settlementsCard"
                        Layout.fillWidth: true
                        ColumnLayout {
                            width: parent.width
                            spacing: 8
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 8
                                VXIcon {
                                    name: "handshake"
                                    size: 22
                                    color: AppTheme.successText
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: "Взаиморасчёты"
                                    font: AppTypography.labelLarge.font
                                    color: AppTheme.current.onSurface
                                }
                            }
                            Label {
                                Layout.fillWidth: true
                                wrapMode: Text.WordWrap
                                text: "Задолженность за наличные заказы (комиссия Trivo)"
                                font: AppTypography.bodySmall.font
                                color: AppTheme.current.mutedText
                            }
                            SettlementRow {
                                objectName: "weekDebt"
                                label: "За эту неделю"
                                amount: root.figures.weekDebt
                            }
                            SettlementRow {
                                objectName: "monthDebt"
                                label: "За этот месяц"
                                amount: root.figures.monthDebt
                            }
                            Rectangle {
                                Layout.fillWidth: true
                                Layout.preferredHeight: 1
                                color: AppTheme.current.dividerColor
                            }
                            SettlementRow {
                                objectName: "totalDebt"
                                label: "Всего к оплате"
                                amount: root.figures.totalDebt
                                emphasised: true
                                amountColor: root.figures.totalDebtDue ? AppTheme.error : AppTheme.current.onSurface
                            }
                            Label {
                                objectName: "totalDeliveries"
                                text: root.figures.deliveries
                                font: AppTypography.bodySmall.font
                                color: AppTheme.current.mutedText
                            }
                        }
                    }

                    Label {
                        Layout.topMargin: 4
                        visible: ctl.ranking.length > 0
                        text: "Курьеры"
                        font: AppTypography.headlineSmall.font
                        color: AppTheme.current.onSurface
                    }
                    Repeater {
                        objectName: "rankingRows"
                        model: ctl.ranking
                        VXCard {
                            id: rankRow
                            required property var modelData
                            readonly property color medal: modelData.rank === 1 ? AppTheme.warning
                                                         : modelData.rank === 2 ? AppTheme.current.mutedText
                                                         : Qt.darker(AppTheme.warning, 1.5)  // bronze: the gold darkened
                            Layout.fillWidth: true
                            padding: 12
                            RowLayout {
                                width: parent.width
                                spacing: 10
                                Rectangle {
                                    Layout.preferredWidth: 32
                                    Layout.preferredHeight: 32
                                    radius: 16
                                    color: rankRow.modelData.rank <= 3 ? rankRow.medal : AppTheme.current.surfaceContainerHighest
                                    Label {
                                        anchors.centerIn: parent
                                        text: rankRow.modelData.rank
                                        font: AppTypography.labelLarge.font
                                        color: rankRow.modelData.rank <= 3 ? AppTheme.onAccent : AppTheme.current.onSurface
                                    }
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    RowLayout {
                                        Layout.fillWidth: true
                                        spacing: 6
                                        Label {
                                            Layout.preferredWidth: implicitWidth
                                            text: rankRow.modelData.name
                                            elide: Text.ElideRight
                                            font: AppTypography.labelLarge.font
                                            color: AppTheme.current.onSurface
                                        }
                                        SmallBadge {
                                            text: rankRow.modelData.badge
                                            tone: rankRow.modelData.staff ? AppTheme.info : AppTheme.orange
                                        }
                                        Item { Layout.fillWidth: true }
                                    }
                                    Label {
                                        text: rankRow.modelData.earned
                                        font: AppTypography.bodySmall.font
                                        color: AppTheme.current.mutedText
                                    }
                                }
                                Label {
                                    text: rankRow.modelData.count
                                    font: AppTypography.labelLarge.font
                                    color: AppTheme.current.onSurface
                                }
                            }
                        }
                    }

                    Label {
                        Layout.topMargin: 4
                        visible: ctl.newest.length > 0
                        text: "Последние заказы"
                        font: AppTypography.headlineSmall.font
                        color: AppTheme.current.onSurface
                    }
                    Repeater {
                        objectName: "newestRows"
                        model: ctl.newest
                        VXCard {
                            id: orderRow
                            required property var modelData
                            Layout.fillWidth: true
                            padding: 12
                            RowLayout {
                                width: parent.width
                                spacing: 10
                                VXIcon {
                                    name: orderRow.modelData.statusIcon
                                    size: 24
                                    color: orderRow.modelData.statusColor
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    RowLayout {
                                        Layout.fillWidth: true
                                        spacing: 6
                                        Label {
                                            text: orderRow.modelData.number
                                            font: AppTypography.labelLarge.font
                                            color: AppTheme.current.onSurface
                                        }
                                        SmallBadge {
                                            visible: orderRow.modelData.badge.length > 0
                                            text: orderRow.modelData.badge
                                            tone: orderRow.modelData.staff ? AppTheme.info : AppTheme.orange
                                        }
                                        Item { Layout.fillWidth: true }
                                    }
                                    RowLayout {
                                        spacing: 8
                                        Label {
                                            text: orderRow.modelData.statusLabel
                                            font: AppTypography.bodySmall.font
                                            color: orderRow.modelData.statusColor
                                        }
                                        Label {
                                            visible: orderRow.modelData.trivo.length > 0
                                            text: orderRow.modelData.trivo
                                            font: AppTypography.bodySmall.font
                                            color: AppTheme.current.mutedText
                                        }
                                    }
                                }
                                Label {
                                    Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                                    horizontalAlignment: Text.AlignRight
                                    text: orderRow.modelData.total
                                    font: AppTypography.labelLarge.font
                                    color: AppTheme.current.onSurface
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
