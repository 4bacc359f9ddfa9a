pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The company as the session held it when the sheet opened: name, owner, registration date and
// the number of warehouses.
VXBottomSheet {
    id: sheet
    objectName: "companyProfileSheet"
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
            spacing: 16

            RowLayout {
                spacing: 14
                Rectangle {
                    Layout.preferredWidth: 56
                    Layout.preferredHeight: 56
                    radius: 16
                    color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12)
                    VXIcon { anchors.centerIn: parent; name: "business"; size: 28; color: AppTheme.primaryText }
                }
                Label {
                    Layout.fillWidth: true
                    text: "Профиль компании"
                    elide: Text.ElideRight
                    font: AppTypography.headlineSmall.font
                    color: AppTheme.current.onSurface
                }
            }

            Repeater {
                model: sheet.ctl.profileRows
                delegate: ProfileInfoRow {
                    required property var modelData
                    Layout.fillWidth: true
                    icon: modelData.icon
                    caption: modelData.label
                    value: modelData.value
                }
            }
        }
    }
}
