pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The warehouses the user may enter, the current one marked, each active or not.
VXBottomSheet {
    id: sheet
    objectName: "warehousesListSheet"
    required property SettingsScreenController ctl

    openShare: 0.7
    maxShare: 0.92
    minShare: 0.35
    closeBelow: 0.5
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
            spacing: 10

            SettingsSheetHeader {
                Layout.fillWidth: true
                Layout.bottomMargin: 6
                title: "Склады"
                subtitle: sheet.ctl.warehousesSubtitle
            }
            Repeater {
                model: sheet.ctl.warehouseTiles
                delegate: Rectangle {
                    id: tile
                    required property var modelData
                    readonly property bool current: modelData.current === true
                    Layout.fillWidth: true
                    implicitHeight: line.implicitHeight + 24
                    radius: 14
                    color: current ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.08)
                                   : AppTheme.current.cardColor
                    border.width: current ? 1.5 : 1
                    border.color: current ? AppTheme.primary : AppTheme.current.cardBorderColor

                    RowLayout {
                        id: line
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 12
                        VXIcon {
                            name: tile.current ? "check_circle" : "store"
                            size: 24
                            color: tile.current ? AppTheme.primaryText : AppTheme.current.mutedText
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 8
                                Label {
                                    Layout.fillWidth: !tile.current
                                    Layout.maximumWidth: line.width - 160
                                    text: tile.modelData.name
                                    elide: Text.ElideRight
                                    font: AppTypography.labelLarge.font
                                    color: AppTheme.current.onSurface
                                }
                                SettingsBadge { visible: tile.current; text: "Текущий" }
                                Item { visible: tile.current; Layout.fillWidth: true }
                            }
                            Label {
                                Layout.fillWidth: true
                                visible: text.length > 0
                                text: tile.modelData.address
                                elide: Text.ElideRight
                                font: AppTypography.bodySmall.font
                                color: AppTheme.current.mutedText
                            }
                        }
                        SettingsBadge {
                            text: tile.modelData.status
                            tone: tile.modelData.active ? AppTheme.successText : AppTheme.errorText
                        }
                    }
                }
            }
        }
    }
}
