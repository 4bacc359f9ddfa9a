pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// "Кто выполнил услугу?": no one, or one of the employees read when the service was tapped. Every
// way of closing it adds the service; a dismissal adds it without an executor.
VXDialog {
    id: dialog
    objectName: "executorDialog"

    required property SalesScreenController ctl
    property int chosen: -1

    maxWidth: 400
    height: Math.min(parent ? parent.height - 64 : 520, list.contentHeight + 170)
    title: "Кто выполнил услугу?"
    padding: 0
    topPadding: 8
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onAboutToShow: chosen = -1
    onClosed: dialog.ctl.executorChosen(dialog.chosen)

    function pick(row) {
        chosen = row
        close()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        ItemDelegate {
            objectName: "noExecutor"
            Layout.fillWidth: true
            onClicked: dialog.pick(-1)
            contentItem: RowLayout {
                spacing: 14
                VXIcon { name: "person_off"; size: 24; color: AppTheme.current.mutedText }
                Label { text: "Без имени (не назначать)"; font: AppTypography.bodyLarge.font; color: AppTheme.current.onSurface
                        Layout.fillWidth: true }
            }
        }
        ListView {
            id: list
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: dialog.ctl.executorChoices
            delegate: Column {
                id: row
                required property int index
                required property var modelData
                width: ListView.view.width
                Rectangle { width: parent.width; height: 1; color: AppTheme.current.dividerColor }
                ItemDelegate {
                    width: parent.width
                    onClicked: dialog.pick(row.index)
                    contentItem: RowLayout {
                        spacing: 14
                        Rectangle {
                            implicitWidth: 36
                            implicitHeight: 36
                            radius: 18
                            color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12)
                            Label { anchors.centerIn: parent; text: row.modelData.initial; color: AppTheme.primaryText
                                    font: AppTypography.labelLarge.font }
                        }
                        ColumnLayout {
                            spacing: 0
                            Layout.fillWidth: true
                            Label { text: row.modelData.name; font: AppTypography.bodyLarge.font; color: AppTheme.current.onSurface
                                    elide: Text.ElideRight; Layout.fillWidth: true }
                            Label { text: "Сотрудник"; font: AppTypography.bodySmall.font; color: AppTheme.current.mutedText }
                        }
                    }
                }
            }
        }
    }
}
