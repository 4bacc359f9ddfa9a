import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// "Исходящие": the transfers this warehouse has sent that are still open, each with its cancel.
Item {
    id: tab
    objectName: "transferOutboxTab"

    TransferTabController {
        id: outboxCtl
        objectName: "outboxController"
        outgoing: true
        onCancelRequested: cancelDialog.open()
    }

    TransferListPane {
        anchors.fill: parent
        ctl: outboxCtl
        emptyTitle: "Нет исходящих перемещений"
        emptyHint: "Отправленные перемещения\nпоявятся здесь"
    }

    Dialog {
        id: cancelDialog
        objectName: "cancelDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: Math.min(400, (parent ? parent.width : tab.width) - 32)
        title: "Отменить перемещение?"
        Material.theme: AppTheme.dark ? Material.Dark : Material.Light
        onClosed: outboxCtl.dismissDialog()
        contentItem: Label {
            text: "Товары будут возвращены на текущий склад."
            wrapMode: Text.Wrap
            font: AppTypography.bodyMedium.font
            color: AppTheme.current.onSurface
        }
        footer: RowLayout {
            spacing: 8
            Item { Layout.fillWidth: true }
            VXButton {
                text: "Нет"
                variant: VXButtonVariant.Text
                Layout.bottomMargin: 16
                action: () => cancelDialog.reject()
            }
            VXButton {
                objectName: "confirmCancel"
                Layout.rightMargin: 16
                Layout.bottomMargin: 16
                text: "Отменить перемещение"
                action: () => { outboxCtl.confirmCancel(); cancelDialog.close() }
            }
        }
    }
}
