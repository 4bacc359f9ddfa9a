import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// Who to call and where to write: the support phone and the two chat links from the configuration.
// The buttons sit side by side in the computer's column, one above the other on a phone.
VXCard {
    id: card
    objectName: "helpSupportCard"

    required property HelpScreenController ctl
    property bool stacked: false

    ColumnLayout {
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            VXIcon {
                name: "support_agent"
                size: 24
                color: AppTheme.primaryText
            }
            Label {
                Layout.fillWidth: true
                text: "Связаться с разработчиками"
                wrapMode: Text.Wrap
                font: AppTypography.labelLarge.font
                color: AppTheme.current.onSurface
            }
        }
        Label {
            Layout.fillWidth: true
            text: "Служба поддержки"
            font: AppTypography.bodySmall.font
            color: AppTheme.current.mutedText
        }
        Label {
            objectName: "helpSupportPhone"
            Layout.fillWidth: true
            Layout.topMargin: -8
            visible: card.ctl.supportPhone.length > 0
            text: card.ctl.supportPhone
            font: AppTypography.labelLarge.font
            color: AppTheme.current.onSurface
        }
        GridLayout {
            Layout.fillWidth: true
            columns: card.stacked ? 1 : 2
            rowSpacing: 8
            columnSpacing: 8
            VXButton {
                objectName: "helpChatButton"
                Layout.fillWidth: true
                text: "WhatsApp"
                icon: "whatsapp"
                variant: VXButtonVariant.Outlined
                fullWidth: true
                action: () => card.ctl.openChat()
            }
            VXButton {
                objectName: "helpPageButton"
                Layout.fillWidth: true
                text: "Instagram"
                icon: "instagram"
                variant: VXButtonVariant.Outlined
                fullWidth: true
                action: () => card.ctl.openPage()
            }
        }
    }
}
