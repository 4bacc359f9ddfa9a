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

    VXDialog {
        id: cancelDialog
        objectName: "cancelDialog"
        maxWidth: 400
        title: "Отменить перемещение?"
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
