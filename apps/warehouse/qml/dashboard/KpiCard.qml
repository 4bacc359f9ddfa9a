import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem
import Velkaro.App

// One key figure: icon, label and value; opened, the change against the previous period and the
// figure's breakdown.
Item {
    id: root

    required property DashboardScreenController ctl
    required property var kpi
    required property bool expanded
    signal toggled()

    readonly property color accent: kpi.color
    readonly property color toneColor: kpi.badgeTone === DashboardScreenController.Good ? AppTheme.success
                                     : kpi.badgeTone === DashboardScreenController.Bad ? AppTheme.error
                                     : Qt.rgba(AppTheme.current.onSurface.r, AppTheme.current.onSurface.g,
                                               AppTheme.current.onSurface.b, 0.4)

    objectName: "kpiCard"
    implicitHeight: card.implicitHeight
    height: implicitHeight
    Behavior on height { NumberAnimation { duration: 250; easing.type: Easing.InOutCubic } }

    VXCard {
        id: card
        anchors.fill: parent
        padding: 14
        tapAction: () => root.toggled()

        Column {
            spacing: 8

            Row {
                width: parent.width
                spacing: 8
                Rectangle {
                    width: 32
                    height: 32
                    radius: 8
                    color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.15)
                    VXIcon {
                        anchors.centerIn: parent
                        name: root.kpi.icon
                        size: 18
                        color: root.accent
                    }
                }
                Label {
                    width: parent.width - 32 - 20 - 2 * parent.spacing
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.kpi.label
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: AppTypography.bodySmall.font
                    color: AppTheme.current.mutedText
                }
                VXIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: root.expanded ? "expand_less" : "expand_more"
                    size: 20
                    color: AppTheme.current.mutedText
                }
            }

            Label {
                objectName: "kpiValue"
                width: parent.width
                text: root.kpi.valueText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: AppTypography.headlineSmall.font.family
                font.pixelSize: 22
                font.bold: true
                color: AppTheme.current.onSurface
            }

            Column {
                id: detail
                width: parent.width
                spacing: 10
                visible: opacity > 0
                opacity: root.expanded ? 1 : 0
                height: root.expanded ? implicitHeight : 0
                Behavior on opacity { NumberAnimation { duration: 200 } }

                Rectangle {
                    objectName: "changeBadge"
                    width: badgeText.implicitWidth + 16
                    height: badgeText.implicitHeight + 6
                    radius: 6
                    color: Qt.rgba(root.toneColor.r, root.toneColor.g, root.toneColor.b, 0.1)
                    Label {
                        id: badgeText
                        anchors.centerIn: parent
                        text: root.kpi.badgeText
                        font.family: AppTypography.labelSmall.font.family
                        font.pixelSize: 11
                        font.bold: true
                        color: root.toneColor
                    }
                }

                KpiBreakdown {
                    width: parent.width
                    ctl: root.ctl
                    kind: root.kpi.kind
                    active: root.expanded
                }
            }
        }
    }

    // The border: the card's colour while open.
    Rectangle {
        anchors.fill: parent
        radius: 16
        color: AppTheme.transparent
        border.width: root.expanded ? 1.5 : 0
        border.color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.4)
    }
}
