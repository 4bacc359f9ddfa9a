import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The title, the warehouse's name under it when there is one, and the refresh button.
RowLayout {
    id: root

    required property DashboardScreenController ctl

    spacing: 8

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        Label {
            Layout.fillWidth: true
            text: "Аналитика"
            font: AppTypography.headlineMedium.font
            color: AppTheme.current.onSurface
            elide: Text.ElideRight
        }
        Label {
            objectName: "warehouseName"
            Layout.fillWidth: true
            visible: root.ctl.warehouseName.length > 0
            text: root.ctl.warehouseName
            font: AppTypography.bodySmall.font
            color: AppTheme.current.mutedText
            elide: Text.ElideRight
        }
    }

    ToolButton {
        id: refresh
        objectName: "refreshButton"
        Layout.alignment: Qt.AlignVCenter
        onClicked: root.ctl.refresh()
        ToolTip.visible: hovered
        ToolTip.text: "Обновить данные"
        contentItem: Item {
            implicitWidth: 24
            implicitHeight: 24
            VXIcon {
                anchors.centerIn: parent
                name: "refresh"
                size: 24
                color: AppTheme.primaryText
            }
        }
    }
}
