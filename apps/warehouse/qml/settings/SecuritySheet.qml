pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The employees with their warehouse access and whether a PIN is set (never the PIN), live while
// open.
VXBottomSheet {
    id: sheet
    objectName: "securitySheet"
    required property SettingsScreenController ctl

    openShare: 0.7
    maxShare: 0.92
    minShare: 0.35
    closeBelow: 0.5
    maxWidth: 760
    contentTop: 20
    onClosed: ctl.sheetClosed("security")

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
                title: "Безопасность"
                subtitle: "PIN-коды и доступы сотрудников"
            }
            SettingsListState {
                Layout.fillWidth: true
                status: sheet.ctl.employeesStatus
                error: sheet.ctl.employeesError
                empty: sheet.ctl.securityTiles.length === 0
                emptyIcon: "shield"
                emptyText: "Нет сотрудников"
            }
            Repeater {
                model: sheet.ctl.employeesStatus === "data" ? sheet.ctl.securityTiles : []
                delegate: VXCard {
                    id: tile
                    required property var modelData
                    Layout.fillWidth: true
                    padding: 12
                    RowLayout {
                        spacing: 12
                        Rectangle {
                            Layout.preferredWidth: 40
                            Layout.preferredHeight: 40
                            radius: 20
                            color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.14)
                            Label {
                                anchors.centerIn: parent
                                text: tile.modelData.letter
                                font: AppTypography.labelLarge.font
                                color: AppTheme.primaryText
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                text: tile.modelData.name
                                elide: Text.ElideRight
                                font: AppTypography.labelLarge.font
                                color: AppTheme.current.onSurface
                            }
                            Label {
                                Layout.fillWidth: true
                                text: tile.modelData.access
                                elide: Text.ElideRight
                                font: AppTypography.bodySmall.font
                                color: AppTheme.current.mutedText
                            }
                        }
                        SettingsBadge {
                            text: tile.modelData.hasPin ? "PIN ••••" : "Нет PIN"
                            icon: tile.modelData.hasPin ? "lock" : "lock_open"
                            tone: tile.modelData.hasPin ? AppTheme.successText : AppTheme.errorText
                        }
                    }
                }
            }
        }
    }
}
