pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem

// A bottom sheet of 70 % of the window, dragged by its handle, that picks one person: a title, a
// search field, and the rows (avatar, name, a second line and a red note) or, in their place, a
// spinner or a message.
VXBottomSheet {
    id: sheet

    property string title
    property string hint
    // 0 loading, 1 ready, 2 failed (the controllers' Status).
    property int status: 0
    property string message
    property var model
    signal queryEdited(string query)
    signal picked(int row)

    openShare: 0.7
    onAboutToShow: {
        search.clear()
        queryEdited("")
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 8
            Label { text: sheet.title; font: AppTypography.headlineSmall.font; color: AppTheme.current.onSurface
                    Layout.fillWidth: true }
            ToolButton {
                onClicked: sheet.close()
                contentItem: Item { VXIcon { anchors.centerIn: parent; name: "close"; size: 20; color: AppTheme.current.onSurface } }
            }
        }
        TextField {
            id: search
            objectName: "pickerSearch"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            placeholderText: sheet.hint
            leftPadding: 40
            onTextEdited: sheet.queryEdited(text)
            VXIcon { anchors.left: parent.left; anchors.leftMargin: 10; anchors.verticalCenter: parent.verticalCenter
                        name: "search"; size: 20; color: AppTheme.current.mutedText }
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            BusyIndicator { anchors.centerIn: parent; visible: sheet.status === 0; running: visible }
            Label {
                anchors.centerIn: parent
                width: parent.width - 32
                visible: sheet.status !== 0 && sheet.message.length > 0
                text: sheet.message
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: sheet.status === 2 ? AppTheme.errorText : AppTheme.current.mutedText
            }
            ListView {
                anchors.fill: parent
                visible: sheet.status === 1
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: sheet.model
                ScrollBar.vertical: ScrollBar {}
                delegate: ItemDelegate {
                    id: row
                    required property int index
                    required property string name
                    required property string initial
                    required property string detail
                    required property string debt
                    width: ListView.view.width
                    onClicked: {
                        sheet.picked(row.index)
                        sheet.close()
                    }
                    contentItem: RowLayout {
                        spacing: 12
                        Rectangle {
                            implicitWidth: 38
                            implicitHeight: 38
                            radius: 19
                            color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.14)
                            Label { anchors.centerIn: parent; text: row.initial; color: AppTheme.primaryText
                                    font: AppTypography.labelLarge.font }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Label { text: row.name; font: AppTypography.bodyLarge.font; color: AppTheme.current.onSurface
                                    elide: Text.ElideRight; Layout.fillWidth: true }
                            Label { visible: row.detail.length > 0; text: row.detail; font: AppTypography.bodySmall.font
                                    color: AppTheme.current.mutedText }
                        }
                        Label { visible: row.debt.length > 0; text: row.debt; font: AppTypography.labelSmall.font
                                color: AppTheme.errorText }
                    }
                }
            }
        }
    }
}
