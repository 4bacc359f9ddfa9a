pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem
import Velkaro.App

// The key-figure cards, n to a row with gaps of 12; each opens on a tap to its change and breakdown.
Item {
    id: root

    required property DashboardScreenController ctl
    required property int perRow
    readonly property real cellWidth: (root.width - (root.perRow - 1) * 12) / root.perRow
    // An opened card's breakdown needs this much for its names: with two cards to a row, a narrower
    // cell opens across the row (four to a row stay side by side, as the wide layout sets them).
    readonly property real breakdownMinWidth: 280
    readonly property bool openAcross: root.perRow <= 2 && root.cellWidth < root.breakdownMinWidth

    implicitHeight: root.ctl.kpiStatus === DashboardScreenController.Ready ? cards.implicitHeight : 80

    VXSpinner {
        anchors.centerIn: parent
        visible: root.ctl.kpiStatus === DashboardScreenController.Loading
        implicitWidth: 28
        implicitHeight: 28
        strokeWidth: 3
        color: AppTheme.primary
    }

    Label {
        objectName: "kpiError"
        anchors.centerIn: parent
        visible: root.ctl.kpiStatus === DashboardScreenController.Failed
        text: "Ошибка загрузки KPI"
        font: AppTypography.bodyMedium.font
        color: AppTheme.errorText
    }

    Flow {
        id: cards
        objectName: "kpiCards"
        width: root.width
        spacing: 12
        visible: root.ctl.kpiStatus === DashboardScreenController.Ready

        Repeater {
            model: root.ctl.kpis
            delegate: KpiCard {
                required property var modelData
                required property int index
                width: expanded && root.openAcross ? root.width : root.cellWidth
                ctl: root.ctl
                kpi: modelData
                expanded: root.ctl.expanded[index] === true
                onToggled: root.ctl.toggleCard(index)
            }
        }
    }
}
