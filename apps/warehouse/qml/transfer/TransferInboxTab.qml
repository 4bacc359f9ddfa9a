pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// "Входящие": the transfers on their way to this warehouse, each with reject and accept; accepting
// counts every line first.
Item {
    id: tab
    objectName: "transferInboxTab"

    TransferTabController {
        id: inboxCtl
        objectName: "inboxController"
        outgoing: false
        onAcceptRequested: { acceptComment.clear(); acceptDialog.open() }
        onRejectRequested: { rejectReason.clear(); rejectDialog.open() }
    }

    TransferListPane {
        anchors.fill: parent
        ctl: inboxCtl
        emptyTitle: "Нет входящих перемещений"
        emptyHint: "Когда другой склад отправит товары,\nони появятся здесь"
    }

    VXDialog {
        id: acceptDialog
        objectName: "acceptDialog"
        maxWidth: 400
        title: "Приёмка перемещения"
        onClosed: inboxCtl.dismissDialog()

        contentItem: acceptBody
        readonly property Item acceptBody: ColumnLayout {
            spacing: 8
            Label {
                text: inboxCtl.dialogFrom
                font: AppTypography.labelLarge.font
                color: AppTheme.current.onSurface
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Label {
                visible: text.length > 0
                text: inboxCtl.dialogSender
                font.pixelSize: 13
                color: AppTheme.current.mutedText
            }
            Label {
                visible: text.length > 0
                text: inboxCtl.dialogComment
                font.italic: true
                font.pixelSize: 13
                color: AppTheme.current.mutedText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Rectangle {
                objectName: "pricingTag"
                implicitWidth: tag.implicitWidth + 16
                implicitHeight: 24
                radius: 12
                readonly property color tone: inboxCtl.pricingTone === "selling" ? AppTheme.orange
                                            : inboxCtl.pricingTone === "muted" ? AppTheme.current.mutedText
                                            : AppTheme.info
                color: Qt.rgba(tone.r, tone.g, tone.b, 0.15)
                Label {
                    id: tag
                    anchors.centerIn: parent
                    text: inboxCtl.pricingTag
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: parent.tone
                }
            }
            Label {
                text: "Товары:"
                font: AppTypography.labelLarge.font
                color: AppTheme.current.onSurface
            }
            ListView {
                objectName: "acceptLines"
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(300, contentHeight)
                clip: true
                spacing: 8
                boundsBehavior: Flickable.StopAtBounds
                model: inboxCtl.acceptLines
                ScrollBar.vertical: ScrollBar {}
                delegate: RowLayout {
                    id: acceptRow
                    required property int index
                    required property string name
                    required property string sentText
                    required property int count
                    required property bool full
                    width: ListView.view.width
                    spacing: 6
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label {
                            text: acceptRow.name
                            elide: Text.ElideRight
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            color: AppTheme.current.onSurface
                            Layout.fillWidth: true
                        }
                        Label {
                            text: acceptRow.sentText
                            font.pixelSize: 12
                            color: AppTheme.current.mutedText
                        }
                    }
                    Label {
                        text: "Принято: "
                        font.pixelSize: 12
                        color: AppTheme.current.mutedText
                    }
                    QtyButton { iconName: "minus"; onClicked: inboxCtl.stepCount(acceptRow.index, -1) }
                    Label {
                        objectName: "acceptCount"
                        text: acceptRow.count
                        Layout.minimumWidth: 24
                        horizontalAlignment: Text.AlignHCenter
                        font.pixelSize: 15
                        font.weight: Font.Bold
                        color: acceptRow.full ? AppTheme.successText : AppTheme.warningText
                    }
                    QtyButton { iconName: "plus"; onClicked: inboxCtl.stepCount(acceptRow.index, 1) }
                }
            }
            TextField {
                id: acceptComment
                objectName: "acceptComment"
                Layout.fillWidth: true
                placeholderText: "Комментарий при приёмке"
            }
        }
        footer: RowLayout {
            spacing: 8
            Item { Layout.fillWidth: true }
            VXButton {
                text: "Отмена"
                variant: VXButtonVariant.Text
                Layout.bottomMargin: 16
                action: () => acceptDialog.close()
            }
            VXButton {
                objectName: "confirmAccept"
                Layout.rightMargin: 16
                Layout.bottomMargin: 16
                text: "Принять"
                action: () => { inboxCtl.confirmAccept(acceptComment.text); acceptDialog.close() }
            }
        }
    }

    VXDialog {
        id: rejectDialog
        objectName: "rejectDialog"
        maxWidth: 400
        title: "Отклонить перемещение?"
        onClosed: inboxCtl.dismissDialog()

        contentItem: rejectBody
        readonly property Item rejectBody: ColumnLayout {
            spacing: 12
            Label {
                text: inboxCtl.rejectText
                wrapMode: Text.Wrap
                font: AppTypography.bodyMedium.font
                color: AppTheme.current.onSurface
                Layout.fillWidth: true
            }
            TextField {
                id: rejectReason
                objectName: "rejectReason"
                Layout.fillWidth: true
                placeholderText: "Причина отклонения"
            }
        }
        footer: RowLayout {
            spacing: 8
            Item { Layout.fillWidth: true }
            VXButton {
                text: "Отмена"
                variant: VXButtonVariant.Text
                Layout.bottomMargin: 16
                action: () => rejectDialog.close()
            }
            VXButton {
                objectName: "confirmReject"
                Layout.rightMargin: 16
                Layout.bottomMargin: 16
                text: "Отклонить"
                action: () => { inboxCtl.confirmReject(rejectReason.text); rejectDialog.close() }
            }
        }
    }
}
