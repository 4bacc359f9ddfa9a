pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The company's warehouse groups, each with the session's warehouses that belong to it.
VXBottomSheet {
    id: sheet
    objectName: "warehouseGroupsSheet"
    required property SettingsScreenController ctl

    openShare: 0.6
    maxShare: 0.9
    minShare: 0.3
    closeBelow: 0.45
    maxWidth: 760
    contentTop: 20

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            x: 20
            y: 8
            width: flick.width - 40
            spacing: 12

            SettingsSheetHeader {
                Layout.fillWidth: true
                Layout.bottomMargin: 4
                title: "Группы складов"
                subtitle: "Склады в одной группе могут перемещать товары"
            }
            SettingsListState {
                Layout.fillWidth: true
                status: sheet.ctl.groupsStatus
                empty: sheet.ctl.groupTiles.length === 0
                emptyIcon: "category"
                emptyText: "Нет групп складов"
            }
            Repeater {
                model: sheet.ctl.groupTiles
                delegate: VXCard {
                    id: tile
                    required property var modelData
                    Layout.fillWidth: true
                    padding: 14
                    ColumnLayout {
                        spacing: 6
                        RowLayout {
                            spacing: 10
                            VXIcon { name: "folder"; size: 22; color: AppTheme.primaryText }
                            Label {
                                Layout.fillWidth: true
                                text: tile.modelData.name
                                elide: Text.ElideRight
                                font: AppTypography.labelLarge.font
                                color: AppTheme.current.onSurface
                            }
                            SettingsBadge { text: tile.modelData.count }
                        }
                        Repeater {
                            model: tile.modelData.warehouses
                            delegate: Label {
                                required property string modelData
                                Layout.fillWidth: true
                                Layout.leftMargin: 32
                                text: modelData
                                elide: Text.ElideRight
                                font: AppTypography.bodyMedium.font
                                color: AppTheme.current.secondaryText
                            }
                        }
                    }
                }
            }
        }
    }
}
