pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The company's roles with their permissions, live while open. A tile or "+" closes the sheet
// and asks for the role editor.
VXBottomSheet {
    id: sheet
    objectName: "rolesSheet"
    required property SettingsScreenController ctl

    openShare: 0.7
    maxShare: 0.92
    minShare: 0.35
    closeBelow: 0.5
    maxWidth: 760
    contentTop: 20
    onClosed: ctl.sheetClosed("roles")

    // The editor replaces this sheet in the screen's loader: asked for once this call has returned.
    function edit(roleId) {
        const settings = ctl
        close()
        Qt.callLater(() => settings.openRole(roleId))
    }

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

            RowLayout {
                Layout.fillWidth: true
                Layout.bottomMargin: 6
                spacing: 12
                SettingsSheetHeader {
                    Layout.fillWidth: true
                    title: "Роли и права"
                    subtitle: "Доступы сотрудников к разделам приложения"
                }
                RoundButton {
                    objectName: "rolesAddButton"
                    Layout.preferredWidth: 44
                    Layout.preferredHeight: 44
                    highlighted: true
                    onClicked: sheet.edit("")
                    contentItem: Item {
                        VXIcon { anchors.centerIn: parent; name: "add"; size: 22; color: AppTheme.onAccent }
                    }
                }
            }
            SettingsListState {
                Layout.fillWidth: true
                status: sheet.ctl.rolesStatus
                error: sheet.ctl.rolesError
                empty: sheet.ctl.roleTiles.length === 0
                emptyIcon: "admin_panel_settings"
                emptyText: "Нет ролей"
            }
            Repeater {
                model: sheet.ctl.rolesStatus === "data" ? sheet.ctl.roleTiles : []
                delegate: VXCard {
                    id: tile
                    required property var modelData
                    Layout.fillWidth: true
                    padding: 14
                    tapAction: () => sheet.edit(tile.modelData.id)
                    ColumnLayout {
                        spacing: 8
                        RowLayout {
                            spacing: 10
                            VXIcon { name: tile.modelData.icon; size: 22; color: AppTheme.primaryText }
                            Label {
                                Layout.fillWidth: !tile.modelData.system
                                text: tile.modelData.name
                                elide: Text.ElideRight
                                font: AppTypography.labelLarge.font
                                color: AppTheme.current.onSurface
                            }
                            SettingsBadge {
                                visible: tile.modelData.system === true
                                text: "Системная"
                                tone: AppTheme.warningText
                            }
                            Item { visible: tile.modelData.system === true; Layout.fillWidth: true }
                        }
                        Flow {
                            Layout.fillWidth: true
                            spacing: 6
                            Repeater {
                                model: tile.modelData.chips
                                delegate: SettingsBadge {
                                    required property string modelData
                                    text: modelData
                                    tone: AppTheme.current.secondaryText
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
