pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// One transfer on its way: incoming (from where, its status, reject and accept) or outgoing (to
// where, "Ожидает", cancel). The first three lines, then how many more.
VXCard {
    id: card

    property bool outgoing: false
    property string title
    property string sender
    property string statusLabel
    property string comment
    property var lines: []
    property string more
    signal acceptClicked()
    signal rejectClicked()
    signal cancelClicked()

    readonly property color indigo: AppTheme.indigo

    ColumnLayout {
        width: parent.width
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Rectangle {
                implicitWidth: 36
                implicitHeight: 36
                radius: 8
                readonly property color tone: card.outgoing ? card.indigo : AppTheme.info
                color: Qt.rgba(tone.r, tone.g, tone.b, 0.15)
                VXIcon {
                    anchors.centerIn: parent
                    name: card.outgoing ? "arrow_out" : "arrow_in"
                    size: 20
                    color: parent.tone
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label {
                    text: card.title
                    elide: Text.ElideRight
                    font: AppTypography.labelLarge.font
                    color: AppTheme.current.onSurface
                    Layout.fillWidth: true
                }
                Label {
                    visible: card.sender.length > 0
                    text: card.sender
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    color: AppTheme.current.mutedText
                    Layout.fillWidth: true
                }
            }
            Rectangle {
                objectName: "statusPill"
                implicitWidth: pill.implicitWidth + 16
                implicitHeight: 24
                radius: 12
                readonly property color tone: card.outgoing ? AppTheme.info : AppTheme.warning
                color: Qt.rgba(tone.r, tone.g, tone.b, 0.15)
                Label {
                    id: pill
                    anchors.centerIn: parent
                    text: card.statusLabel
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    color: card.outgoing ? AppTheme.infoText : AppTheme.warningText
                }
            }
        }

        Label {
            visible: card.comment.length > 0
            text: card.comment
            font.italic: true
            font.pixelSize: 13
            color: AppTheme.current.mutedText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }

        Repeater {
            model: card.lines
            delegate: RowLayout {
                id: lineRow
                required property var modelData
                Layout.fillWidth: true
                Label {
                    text: lineRow.modelData.name
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: AppTypography.bodyMedium.font
                    color: AppTheme.current.onSurface
                    Layout.fillWidth: true
                }
                Label {
                    text: lineRow.modelData.quantity
                    font: AppTypography.labelLarge.font
                    color: AppTheme.current.onSurface
                }
            }
        }
        Label {
            visible: card.more.length > 0
            text: card.more
            font.pixelSize: 12
            color: AppTheme.current.mutedText
        }

        RowLayout {
            visible: !card.outgoing
            Layout.fillWidth: true
            Layout.topMargin: 4
            spacing: 8
            RedOutlinedButton {
                objectName: "rejectButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: "Отклонить"
                iconName: "close"
                onClicked: card.rejectClicked()
            }
            VXButton {
                objectName: "acceptButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: "Принять"
                action: () => card.acceptClicked()
            }
        }
        RedOutlinedButton {
            visible: card.outgoing
            objectName: "cancelTransferButton"
            Layout.fillWidth: true
            Layout.topMargin: 4
            label: "Отменить перемещение"
            iconName: "undo"
            onClicked: card.cancelClicked()
        }
    }

    component RedOutlinedButton: AbstractButton {
        id: red
        property string label
        property string iconName
        implicitHeight: 44
        background: Rectangle {
            radius: 16
            color: red.pressed ? Qt.rgba(AppTheme.error.r, AppTheme.error.g, AppTheme.error.b, 0.12) : AppTheme.transparent
            border.width: 1
            border.color: AppTheme.errorText
        }
        contentItem: Item {
            Row {
                anchors.centerIn: parent
                spacing: 6
                VXIcon { anchors.verticalCenter: parent.verticalCenter; name: red.iconName; size: 18; color: AppTheme.errorText }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: red.label
                    font: AppTypography.labelLarge.font
                    color: AppTheme.errorText
                }
            }
        }
    }
}
