pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem
import Velkaro.App

// "Топ клиентов": the period's best clients by money spent, three until unfolded.
VXCard {
    id: root

    required property DashboardScreenController ctl

    objectName: "topClientsCard"

    Column {
        spacing: 10

        Label {
            width: parent.width
            text: "Топ клиентов"
            elide: Text.ElideRight
            font: AppTypography.headlineSmall.font
            color: AppTheme.current.onSurface
        }

        VXSpinner {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.ctl.topClientsStatus === DashboardScreenController.Loading
            implicitWidth: 28
            implicitHeight: 28
            strokeWidth: 3
            color: AppTheme.primary
        }
        Label {
            visible: root.ctl.topClientsStatus === DashboardScreenController.Failed
            text: "Ошибка загрузки клиентов"
            font: AppTypography.bodyMedium.font
            color: AppTheme.errorText
        }
        Label {
            objectName: "topClientsEmpty"
            visible: root.ctl.topClientsStatus === DashboardScreenController.Ready && root.ctl.topClients.length === 0
            text: "Нет информации о клиентах"
            font: AppTypography.bodyMedium.font
            color: AppTheme.current.mutedText
        }

        Column {
            width: parent.width
            visible: root.ctl.topClientsStatus === DashboardScreenController.Ready
            Repeater {
                model: root.ctl.topClients
                delegate: Column {
                    id: line
                    required property var modelData
                    required property int index
                    objectName: "topClientRow"
                    width: parent.width
                    spacing: 2
                    bottomPadding: 8

                    Rectangle {
                        width: parent.width
                        height: 1
                        visible: line.index > 0
                        color: AppTheme.current.outline
                        opacity: 0.5
                    }
                    Item { width: 1; height: 6 }
                    Row {
                        width: parent.width
                        spacing: 10
                        DashRankBadge {
                            anchors.verticalCenter: parent.verticalCenter
                            place: line.modelData.place
                            tinted: line.modelData.tinted
                        }
                        Label {
                            width: parent.width - 24 - spent.implicitWidth - 2 * parent.spacing
                            anchors.verticalCenter: parent.verticalCenter
                            text: line.modelData.name
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.family: AppTypography.bodyMedium.font.family
                            font.pixelSize: AppTypography.bodyMedium.font.pixelSize
                            font.weight: Font.DemiBold
                            color: AppTheme.current.onSurface
                        }
                        Label {
                            id: spent
                            anchors.verticalCenter: parent.verticalCenter
                            text: line.modelData.spentText
                            font.family: AppTypography.bodyMedium.font.family
                            font.pixelSize: AppTypography.bodyMedium.font.pixelSize
                            font.bold: true
                            color: AppTheme.primaryText
                        }
                    }
                    Row {
                        x: 34
                        width: parent.width - x
                        Label {
                            width: parent.width - date.implicitWidth
                            text: line.modelData.countText
                            elide: Text.ElideRight
                            font: AppTypography.bodySmall.font
                            color: AppTheme.current.mutedText
                        }
                        Label {
                            id: date
                            text: line.modelData.dateText
                            font: AppTypography.bodySmall.font
                            color: AppTheme.current.mutedText
                        }
                    }
                }
            }
        }

        Button {
            objectName: "topClientsMore"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.ctl.topClientsStatus === DashboardScreenController.Ready && root.ctl.topClientsButton !== ""
            flat: true
            text: root.ctl.topClientsButton
            onClicked: root.ctl.toggleTopClientsAll()
        }
    }
}
