pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects as GE
import Velkaro.DesignSystem
import Velkaro.App

// What a key figure is made of, chosen by the card's kind: the expenses' parts, the products by
// profit or by quantity, the average check's arithmetic, the audit's shortages.
Item {
    id: root

    required property DashboardScreenController ctl
    required property int kind
    property bool active: true

    readonly property var figures: ctl.breakdown
    readonly property bool ready: ctl.breakdownStatus === DashboardScreenController.Ready
    readonly property color faint: AppTheme.current.mutedText
    readonly property color green: AppTheme.success
    readonly property color red: AppTheme.error
    readonly property color amber: AppTheme.warning
    readonly property color blue: AppTheme.info

    implicitHeight: !ready ? 28 : body.implicitHeight

    VXSpinner {
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        visible: root.ctl.breakdownStatus === DashboardScreenController.Loading
        running: visible && root.active
        implicitWidth: 18
        implicitHeight: 18
        color: AppTheme.primary
    }
    Label {
        visible: root.ctl.breakdownStatus === DashboardScreenController.Failed
        anchors.verticalCenter: parent.verticalCenter
        text: "Ошибка загрузки"
        font: AppTypography.bodySmall.font
        color: root.faint
    }

    component Faint: Label {
        elide: Text.ElideRight
        font: AppTypography.bodySmall.font
        color: AppTheme.current.mutedText
    }

    component Heading: Label {
        Layout.fillWidth: true
        Layout.preferredWidth: 10
        elide: Text.ElideRight
        font.family: AppTypography.labelMedium.font.family
        font.pixelSize: 12
        font.weight: Font.DemiBold
        color: AppTheme.current.onSurface
    }

    ColumnLayout {
        id: body
        width: parent.width
        visible: root.ready
        spacing: 6

        // ---- expenses ----
        Faint {
            visible: root.kind === DashboardScreenController.Expenses && root.figures.expenseParts.length === 0
            text: "Нет расходов за период"
        }
        Item {
            objectName: "expensesBar"
            visible: root.kind === DashboardScreenController.Expenses && root.figures.expenseParts.length > 0
            Layout.fillWidth: true; Layout.preferredWidth: 10
            implicitHeight: 8
            Row {
                id: segments
                anchors.fill: parent
                layer.enabled: true
                layer.effect: GE.OpacityMask {
                    maskSource: Rectangle { width: segments.width; height: segments.height; radius: 4 }
                }
                Repeater {
                    model: root.figures.expenseParts
                    delegate: Rectangle {
                        required property var modelData
                        readonly property real totalWeight: {
                            let sum = 0
                            for (const p of root.figures.expenseParts) sum += p.weight
                            return sum
                        }
                        width: segments.width * modelData.weight / totalWeight
                        height: segments.height
                        color: modelData.color
                    }
                }
            }
        }
        Repeater {
            model: root.kind === DashboardScreenController.Expenses ? root.figures.expenseParts : []
            delegate: RowLayout {
                id: partRow
                required property var modelData
                Layout.fillWidth: true; Layout.preferredWidth: 10
                spacing: 6
                Rectangle { implicitWidth: 8; implicitHeight: 8; radius: 2; color: partRow.modelData.color }
                Faint { Layout.fillWidth: true; Layout.preferredWidth: 10; text: partRow.modelData.label; elide: Text.ElideRight }
                Label {
                    text: partRow.modelData.amountText
                    font.family: AppTypography.bodySmall.font.family
                    font.pixelSize: 12
                    font.bold: true
                    color: partRow.modelData.color
                }
            }
        }

        // ---- profit ----
        Faint {
            visible: root.kind === DashboardScreenController.Profit && root.figures.profitRows.length === 0
            text: "Нет данных о товарах"
        }
        Heading {
            visible: root.kind === DashboardScreenController.Profit && root.figures.profitRows.length > 0
            text: "Топ товары по прибыли:"
        }
        Repeater {
            model: root.kind === DashboardScreenController.Profit ? root.figures.profitRows : []
            delegate: RowLayout {
                id: profitRow
                required property var modelData
                readonly property color tone: modelData.marginTone === DashboardScreenController.Good ? root.green
                                                                                                       : root.amber
                Layout.fillWidth: true; Layout.preferredWidth: 10
                spacing: 6
                Faint { Layout.preferredWidth: 14; text: profitRow.modelData.position }
                Label {
                    Layout.fillWidth: true; Layout.preferredWidth: 10
                    text: profitRow.modelData.name
                    elide: Text.ElideRight
                    font: AppTypography.bodySmall.font
                    color: AppTheme.current.onSurface
                }
                Rectangle {
                    implicitWidth: margin.implicitWidth + 8
                    implicitHeight: margin.implicitHeight + 2
                    radius: 4
                    color: Qt.rgba(profitRow.tone.r, profitRow.tone.g, profitRow.tone.b, 0.1)
                    Label {
                        id: margin
                        anchors.centerIn: parent
                        text: profitRow.modelData.marginText
                        font.pixelSize: 10
                        font.bold: true
                        color: profitRow.tone
                    }
                }
                Label {
                    text: profitRow.modelData.profitText
                    font.pixelSize: 12
                    font.bold: true
                    color: root.green
                }
            }
        }

        // ---- sales ----
        Faint {
            visible: root.kind === DashboardScreenController.Sales && root.figures.salesRows.length === 0
            text: "Нет продаж за период"
        }
        Heading {
            visible: root.kind === DashboardScreenController.Sales && root.figures.salesRows.length > 0
            text: "Самые продаваемые:"
        }
        Repeater {
            model: root.kind === DashboardScreenController.Sales ? root.figures.salesRows : []
            delegate: RowLayout {
                id: soldRow
                required property var modelData
                Layout.fillWidth: true; Layout.preferredWidth: 10
                spacing: 6
                Faint { Layout.preferredWidth: 14; text: soldRow.modelData.position }
                Label {
                    Layout.fillWidth: true; Layout.preferredWidth: 10
                    text: soldRow.modelData.name
                    elide: Text.ElideRight
                    font: AppTypography.bodySmall.font
                    color: AppTheme.current.onSurface
                }
                Label {
                    text: soldRow.modelData.qtyText
                    font.pixelSize: 12
                    font.bold: true
                    color: root.blue
                }
            }
        }

        // ---- average check ----
        Faint {
            visible: root.kind === DashboardScreenController.AvgCheck && root.figures.avgCheck.avgText === undefined
            text: "Нет продаж за период"
        }
        Label {
            objectName: "avgCheckLine"
            Layout.fillWidth: true; Layout.preferredWidth: 10
            visible: root.kind === DashboardScreenController.AvgCheck && root.figures.avgCheck.avgText !== undefined
            wrapMode: Text.Wrap
            textFormat: Text.StyledText
            font: AppTypography.bodySmall.font
            color: AppTheme.current.onSurface
            text: visible ? "<b>" + root.figures.avgCheck.revenueText + "</b> ÷ <b>" + root.figures.avgCheck.countText
                            + "</b> = " + root.figures.avgCheck.avgText : ""
        }
        Repeater {
            model: root.kind === DashboardScreenController.AvgCheck && root.figures.avgCheck.stats !== undefined
                   ? root.figures.avgCheck.stats : []
            delegate: RowLayout {
                id: statRow
                required property var modelData
                Layout.fillWidth: true; Layout.preferredWidth: 10
                spacing: 6
                Rectangle { implicitWidth: 6; implicitHeight: 6; radius: 3; color: statRow.modelData.color }
                Faint { Layout.fillWidth: true; Layout.preferredWidth: 10; text: statRow.modelData.label }
                Label {
                    text: statRow.modelData.valueText
                    font.pixelSize: 12
                    font.bold: true
                    color: statRow.modelData.color
                }
            }
        }

        // ---- audit losses ----
        Faint {
            visible: root.kind === DashboardScreenController.Audit && root.figures.auditRows.length === 0
            text: "Нет данных о потерях"
        }
        Heading {
            visible: root.kind === DashboardScreenController.Audit && root.figures.auditRows.length > 0
            text: "Недостача товаров:"
        }
        Repeater {
            model: root.kind === DashboardScreenController.Audit ? root.figures.auditRows : []
            delegate: RowLayout {
                id: auditRow
                required property var modelData
                Layout.fillWidth: true; Layout.preferredWidth: 10
                spacing: 6
                VXIcon { name: "remove_circle"; size: 14; color: root.red }
                Label {
                    Layout.fillWidth: true; Layout.preferredWidth: 10
                    text: auditRow.modelData.name
                    elide: Text.ElideRight
                    font: AppTypography.bodySmall.font
                    color: AppTheme.current.onSurface
                }
                Faint { text: auditRow.modelData.countsText }
                Label {
                    text: auditRow.modelData.lossText
                    font.pixelSize: 12
                    font.bold: true
                    color: root.red
                }
            }
        }

        Faint {
            visible: root.kind === DashboardScreenController.Other
            text: "Показатель за выбранный период"
        }
    }
}
