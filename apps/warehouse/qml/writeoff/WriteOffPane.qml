pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The list of the write-off: header with the count and "Очистить", the lines, and the footer with
// the loss for the owner and "Списать (N поз.)". The same on the side and in the sheet.
Item {
    id: pane
    objectName: "writeOffPane"

    required property WriteOffScreenController ctl
    property bool compact: false
    readonly property bool hasLines: ctl.lineCount > 0
    property int photoRow: -1

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: pane.compact ? 12 : 16
        spacing: pane.compact ? 6 : 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            VXIcon { name: "delete"; size: 22; color: AppTheme.errorText }
            Label {
                text: "Список"
                font: pane.compact ? AppTypography.labelLarge.font : AppTypography.headlineSmall.font
                color: AppTheme.current.onSurface
            }
            Rectangle {
                objectName: "lineBadge"
                visible: pane.hasLines
                implicitWidth: badge.implicitWidth + 14
                implicitHeight: 22
                radius: 11
                color: AppTheme.error
                Label { id: badge; anchors.centerIn: parent; text: pane.ctl.lineBadge; color: AppTheme.onAccent
                        font: AppTypography.labelSmall.font }
            }
            Item { Layout.fillWidth: true }
            ToolButton {
                objectName: "clearLines"
                visible: pane.hasLines
                implicitWidth: 38
                implicitHeight: 38
                ToolTip.visible: hovered
                ToolTip.text: "Очистить"
                onClicked: pane.ctl.clearLines()
                contentItem: Item {
                    VXIcon { anchors.centerIn: parent; name: "delete"; size: 20; color: AppTheme.errorText }
                }
            }
        }

        ColumnLayout {
            objectName: "emptyList"
            visible: !pane.hasLines
            Layout.fillWidth: true
            Layout.fillHeight: true
            Item { Layout.fillHeight: true }
            VXIcon { Layout.alignment: Qt.AlignHCenter; name: "delete"; size: 56; color: AppTheme.current.mutedText }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: "Добавьте товары для списания"
                font: AppTypography.bodyMedium.font
                color: AppTheme.current.mutedText
            }
            Item { Layout.fillHeight: true }
        }

        ListView {
            objectName: "writeOffLines"
            visible: pane.hasLines
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: pane.ctl.lines
            ScrollBar.vertical: ScrollBar {}
            delegate: WriteOffLineTile {
                id: tile
                width: ListView.view.width
                ctl: pane.ctl
                compact: pane.compact
                divider: tile.index < pane.ctl.lineCount - 1
                onPickPhotos: r => { pane.photoRow = r; photoPicker.open() }
            }
        }

        ColumnLayout {
            objectName: "writeOffFooter"
            visible: pane.hasLines
            Layout.fillWidth: true
            spacing: 6
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.current.dividerColor }
            RowLayout {
                visible: pane.ctl.owner
                Layout.fillWidth: true
                Label {
                    text: "Убыток (себестоимость):"
                    font: AppTypography.labelLarge.font
                    color: AppTheme.current.onSurface
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "lossTotal"
                    text: pane.ctl.totalCostText
                    font.pixelSize: pane.compact ? 16 : 20
                    font.weight: Font.Bold
                    color: AppTheme.errorText
                }
            }
            Button {
                id: postButton
                objectName: "postButton"
                Layout.fillWidth: true
                Layout.topMargin: 4
                onClicked: pane.ctl.requestWriteOff()
                SnackBarClearance { anchors.fill: parent }
                background: Rectangle {
                    implicitHeight: 48
                    radius: 12
                    color: postButton.pressed ? Qt.darker(AppTheme.error, 1.15) : AppTheme.error
                    opacity: pane.ctl.posting ? 0.7 : 1
                }
                contentItem: Item {
                    implicitHeight: 24
                    Row {
                        spacing: 8
                        anchors.centerIn: parent
                        BusyIndicator {
                            visible: pane.ctl.posting
                            running: visible
                            width: 22
                            height: 22
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        VXIcon {
                            visible: !pane.ctl.posting
                            name: "delete"
                            size: 20
                            color: AppTheme.onAccent
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Label {
                            text: pane.ctl.postButtonText
                            color: AppTheme.onAccent
                            font: AppTypography.labelLarge.font
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }
        }
    }

    FileDialog {
        id: photoPicker
        title: "Выберите фото"
        fileMode: FileDialog.OpenFiles
        nameFilters: ["Изображения (*.jpg *.jpeg *.png *.webp *.bmp)"]
        onAccepted: pane.ctl.addPhotos(pane.photoRow, selectedFiles)
    }
}
