pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem

// One ticket of the kitchen display: the table and the order's age in a band tinted by lateness,
// the lines, the order's note, and "Готово к выдаче".
Item {
    id: card

    property string tableText
    property string ageText
    property bool late: false
    property string notes
    property var lines: []
    property bool loading: true

    signal readyRequested()

    readonly property color tint: late ? AppTheme.error : AppTheme.secondary

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: AppTheme.current.surface
        border.width: 2
        border.color: card.tint
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 2
        spacing: 0

        Rectangle {
            objectName: "ticketHeader"
            Layout.fillWidth: true
            implicitHeight: 56
            radius: 14
            color: Qt.tint(AppTheme.current.surface, Qt.rgba(card.tint.r, card.tint.g, card.tint.b, 0.12))
            // Square lower corners: the band meets the lines below (a card's band, not a sheet).
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 14
                color: parent.color
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                Label {
                    objectName: "ticketTable"
                    Layout.fillWidth: true
                    text: card.tableText
                    font.family: AppTypography.headlineSmall.font.family
                    font.pixelSize: AppTypography.headlineSmall.font.pixelSize
                    font.bold: true
                    color: card.tint
                    elide: Text.ElideRight
                }
                Label {
                    objectName: "ticketAge"
                    text: card.ageText
                    font.family: AppTypography.labelSmall.font.family
                    font.pixelSize: AppTypography.labelSmall.font.pixelSize
                    font.bold: true
                    color: card.late ? card.tint : AppTheme.current.mutedText
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            BusyIndicator {
                anchors.centerIn: parent
                visible: card.loading
                running: visible
            }
            ListView {
                id: lineList
                anchors.fill: parent
                anchors.margins: 12
                visible: !card.loading
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: card.lines
                delegate: ColumnLayout {
                    id: line
                    required property var modelData
                    width: lineList.width
                    spacing: 0
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.topMargin: 6
                        Layout.bottomMargin: 6
                        spacing: 10
                        Rectangle {
                            implicitWidth: quantity.implicitWidth + 14
                            implicitHeight: 26
                            radius: 6
                            color: Qt.rgba(card.tint.r, card.tint.g, card.tint.b, 0.15)
                            Label {
                                id: quantity
                                anchors.centerIn: parent
                                text: line.modelData.quantityText
                                font: AppTypography.labelLarge.font
                                color: AppTheme.current.onSurface
                            }
                        }
                        Label {
                            Layout.fillWidth: true
                            text: line.modelData.name
                            font.family: AppTypography.bodyLarge.font.family
                            font.pixelSize: AppTypography.bodyLarge.font.pixelSize
                            font.bold: true
                            color: AppTheme.current.onSurface
                            wrapMode: Text.Wrap
                        }
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 1
                        color: AppTheme.current.outline
                        opacity: 0.6
                    }
                }
            }
        }

        Rectangle {
            objectName: "ticketNote"
            visible: card.notes.length > 0
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            implicitHeight: noteRow.implicitHeight + 16
            radius: 8
            color: Qt.rgba(AppTheme.warning.r, AppTheme.warning.g, AppTheme.warning.b, 0.14)
            border.color: Qt.rgba(AppTheme.warning.r, AppTheme.warning.g, AppTheme.warning.b, 0.5)
            RowLayout {
                id: noteRow
                anchors.fill: parent
                anchors.margins: 8
                spacing: 6
                VXIcon { name: "info"; size: 16; color: AppTheme.warningText; Layout.alignment: Qt.AlignTop }
                Label {
                    Layout.fillWidth: true
                    text: card.notes
                    font.family: AppTypography.bodySmall.font.family
                    font.pixelSize: AppTypography.bodySmall.font.pixelSize
                    font.italic: true
                    color: AppTheme.warningText
                    wrapMode: Text.Wrap
                }
            }
        }

        AbstractButton {
            id: readyButton
            objectName: "readyButton"
            Layout.fillWidth: true
            Layout.margins: 12
            implicitHeight: 46
            onClicked: card.readyRequested()
            background: Rectangle {
                radius: 12
                color: readyButton.down ? AppTheme.successPressed : AppTheme.success
            }
            contentItem: RowLayout {
                spacing: 8
                Item { Layout.fillWidth: true }
                VXIcon { name: "check"; size: 20; color: AppTheme.onAccent }
                Label {
                    text: "Готово к выдаче"
                    font: AppTypography.labelLarge.font
                    color: AppTheme.onAccent
                }
                Item { Layout.fillWidth: true }
            }
        }
    }
}
