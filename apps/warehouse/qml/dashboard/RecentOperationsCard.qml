pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem
import Velkaro.App

// "Операции": the period's operations, newest first, five and then ten more on each request. A tap
// opens an operation with its main figures; a tap on the opened one goes to it in the reports.
VXCard {
    id: root

    required property DashboardScreenController ctl

    objectName: "recentOperationsCard"

    Column {
        spacing: 10

        Label {
            width: parent.width
            text: "Операции"
            elide: Text.ElideRight
            font: AppTypography.headlineSmall.font
            color: AppTheme.current.onSurface
        }

        VXSpinner {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.ctl.opsStatus === DashboardScreenController.Loading
            implicitWidth: 28
            implicitHeight: 28
            strokeWidth: 3
            color: AppTheme.primary
        }
        Label {
            objectName: "opsError"
            visible: root.ctl.opsStatus === DashboardScreenController.Failed
            text: "Ошибка загрузки операций"
            font: AppTypography.bodyMedium.font
            color: AppTheme.errorText
        }
        Label {
            objectName: "opsEmpty"
            visible: root.ctl.opsStatus === DashboardScreenController.Ready && root.ctl.opsEmpty
            text: "Нет операций за период"
            font: AppTypography.bodyMedium.font
            color: AppTheme.current.mutedText
        }

        Column {
            width: parent.width
            visible: root.ctl.opsStatus === DashboardScreenController.Ready
            Repeater {
                model: root.ctl.opsRows
                delegate: Column {
                    id: line
                    required property int index
                    required property string icon
                    required property color tint
                    required property string title
                    required property string whenText
                    required property string amountText
                    required property bool opened
                    required property var details
                    // The kind's colour, lifted on the dark surface.
                    readonly property color shown: AppTheme.dark ? Qt.lighter(tint, 1.35) : tint

                    objectName: "opsRow"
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
                        height: 48
                        spacing: 10
                        Rectangle {
                            width: 34
                            height: 34
                            radius: 9
                            anchors.verticalCenter: parent.verticalCenter
                            color: Qt.rgba(line.tint.r, line.tint.g, line.tint.b, 0.14)
                            VXIcon {
                                anchors.centerIn: parent
                                name: line.icon
                                size: 20
                                color: line.shown
                            }
                        }
                        Column {
                            width: parent.width - 34 - amount.width - 2 * parent.spacing
                            anchors.verticalCenter: parent.verticalCenter
                            Label {
                                width: parent.width
                                text: line.title
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font: AppTypography.bodyMedium.font
                                color: AppTheme.current.onSurface
                            }
                            Label {
                                width: parent.width
                                text: line.whenText
                                elide: Text.ElideRight
                                font: AppTypography.bodySmall.font
                                color: AppTheme.current.mutedText
                            }
                        }
                        Label {
                            id: amount
                            anchors.verticalCenter: parent.verticalCenter
                            text: line.amountText
                            font.family: AppTypography.bodyMedium.font.family
                            font.pixelSize: AppTypography.bodyMedium.font.pixelSize
                            font.weight: Font.DemiBold
                            color: line.shown
                        }
                        TapHandler { onTapped: root.ctl.tapOperation(line.index) }
                    }
                    Column {
                        objectName: "opsDetails"
                        x: 44
                        width: parent.width - x
                        visible: line.opened
                        bottomPadding: 8
                        spacing: 2
                        Repeater {
                            model: line.details
                            delegate: DashInfoLine {
                                required property var modelData
                                width: parent.width
                                label: modelData.label
                                value: modelData.value
                            }
                        }
                        Label {
                            width: parent.width
                            topPadding: 4
                            text: "Нажмите ещё раз → подробнее в отчётах"
                            wrapMode: Text.Wrap
                            font.family: AppTypography.labelSmall.font.family
                            font.pixelSize: AppTypography.labelSmall.font.pixelSize
                            font.italic: true
                            color: AppTheme.primaryText
                        }
                    }
                }
            }
        }

        Button {
            objectName: "opsMore"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.ctl.opsStatus === DashboardScreenController.Ready && root.ctl.opsButton !== ""
            flat: true
            text: root.ctl.opsButton
            onClicked: root.ctl.tapOpsButton()
        }
    }
}
