pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The invoice: header with the line count and "Очистить", the comment, the lines, and the footer
// with the totals and "Провести приход".
Item {
    id: pane
    objectName: "arrivalInvoicePane"

    required property ArrivalScreenController ctl
    property bool compact: false
    readonly property bool hasLines: ctl.lineCount > 0

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: pane.compact ? 12 : 16
        spacing: pane.compact ? 8 : 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            VXIcon { name: "receipt"; size: 22; color: AppTheme.primaryText }
            Label {
                text: "Накладная"
                font: pane.compact ? AppTypography.labelLarge.font : AppTypography.headlineSmall.font
                color: AppTheme.current.onSurface
            }
            Rectangle {
                visible: pane.hasLines
                implicitWidth: badge.implicitWidth + 14
                implicitHeight: 22
                radius: 11
                color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12)
                Label { id: badge; anchors.centerIn: parent; text: pane.ctl.lineBadge; color: AppTheme.primaryText
                        font: AppTypography.labelSmall.font }
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "clearInvoice"
                visible: pane.hasLines
                flat: true
                text: "Очистить"
                font.capitalization: Font.MixedCase
                Material.foreground: AppTheme.errorText
                onClicked: pane.ctl.clearInvoice()
            }
        }

        ColumnLayout {
            objectName: "emptyInvoice"
            visible: !pane.hasLines
            Layout.fillWidth: true
            Layout.fillHeight: true
            Item { Layout.fillHeight: true }
            VXIcon {
                Layout.alignment: Qt.AlignHCenter
                name: "receipt"
                size: 56
                color: AppTheme.current.mutedText
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: "Добавьте товары из каталога"
                font: AppTypography.bodyMedium.font
                color: AppTheme.current.mutedText
            }
            Item { Layout.fillHeight: true }
        }

        TextField {
            id: comment
            objectName: "commentField"
            visible: pane.hasLines
            Layout.fillWidth: true
            placeholderText: "Комментарий..."
            leftPadding: 40
            text: pane.ctl.comment
            onTextEdited: pane.ctl.setComment(text)
            VXIcon {
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                name: "comment"
                size: 20
                color: comment.text.length > 0 ? AppTheme.primaryText : AppTheme.current.mutedText
            }
            Connections {
                target: pane.ctl
                function onCommentChanged() {
                    if (comment.text !== pane.ctl.comment) comment.text = pane.ctl.comment
                }
            }
        }

        ListView {
            id: lines
            objectName: "invoiceLines"
            visible: pane.hasLines
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: pane.compact ? 6 : 8
            boundsBehavior: Flickable.StopAtBounds
            model: pane.ctl.lines
            ScrollBar.vertical: ScrollBar {}
            delegate: ArrivalItemTile {
                width: ListView.view.width
                ctl: pane.ctl
                compact: pane.compact
            }
        }

        ColumnLayout {
            objectName: "invoiceFooter"
            visible: pane.hasLines
            Layout.fillWidth: true
            spacing: 6
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.current.dividerColor }
            Label {
                objectName: "counts"
                text: pane.ctl.countsText
                font: AppTypography.bodySmall.font
                color: AppTheme.current.mutedText
            }
            RowLayout {
                Layout.fillWidth: true
                Label {
                    text: "Итого закупка"
                    font: AppTypography.labelLarge.font
                    color: AppTheme.current.onSurface
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "invoiceTotal"
                    text: pane.ctl.totalText
                    font: pane.compact ? AppTypography.labelLarge.font : AppTypography.headlineSmall.font
                    color: AppTheme.current.onSurface
                }
            }
            Button {
                id: postButton
                objectName: "postButton"
                Layout.fillWidth: true
                Layout.topMargin: 4
                // Stays pressable; a press while a posting runs is refused by the controller.
                onClicked: pane.ctl.post(false)
                SnackBarClearance { anchors.fill: parent }
                background: Rectangle {
                    implicitHeight: 48
                    radius: 12
                    color: postButton.pressed ? AppTheme.successPressed : AppTheme.success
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
                        Material.accent: AppTheme.onAccent
                    }
                    VXIcon {
                        visible: !pane.ctl.posting
                        name: "check"
                        size: 20
                        color: AppTheme.onAccent
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Label {
                        text: "Провести приход"
                        color: AppTheme.onAccent
                        font: AppTypography.labelLarge.font
                        anchors.verticalCenter: parent.verticalCenter
                    }
                  }
                }
            }
        }
    }
}
