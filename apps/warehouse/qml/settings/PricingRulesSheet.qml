import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The automatic discounts of wholesale and VIP clients. "Сохранить" stores both and closes; a text
// that is no percentage keeps the sheet open as typed (the controller says why).
VXBottomSheet {
    id: sheet
    objectName: "pricingRulesSheet"
    required property SettingsScreenController ctl

    openShare: Math.min(0.95, (form.implicitHeight + 90) / (parent ? parent.height : 800))
    maxShare: 0.95
    minShare: 0.3
    closeBelow: 0.25
    maxWidth: 640
    contentTop: 16

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: form.implicitHeight + 20
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: form
            x: 20
            y: 8
            width: flick.width - 40
            spacing: 14

            RowLayout {
                Layout.fillWidth: true
                Label {
                    Layout.fillWidth: true
                    text: "Ценовые правила"
                    elide: Text.ElideRight
                    font: AppTypography.headlineSmall.font
                    color: AppTheme.current.onSurface
                }
                ToolButton {
                    objectName: "pricingClose"
                    onClicked: sheet.close()
                    contentItem: Item {
                        implicitWidth: 24
                        implicitHeight: 24
                        VXIcon { anchors.centerIn: parent; name: "close"; size: 22; color: AppTheme.current.onSurface }
                    }
                }
            }
            Label {
                Layout.fillWidth: true
                text: "Настройте проценты автоматических скидок, которые применяются при выборе соответствующих клиентов в корзине."
                wrapMode: Text.Wrap
                font: AppTypography.bodyMedium.font
                color: AppTheme.current.mutedText
            }
            Label { text: "Скидка для оптовых клиентов (%)"; font: AppTypography.labelMedium.font; color: AppTheme.current.secondaryText }
            NumberField {
                id: wholesale
                objectName: "pricingWholesale"
                Layout.fillWidth: true
                text: sheet.ctl.wholesaleText
                rightPadding: 36
                Label { anchors.right: parent.right; anchors.rightMargin: 12; anchors.verticalCenter: parent.verticalCenter; text: " %"; color: AppTheme.current.mutedText }
            }
            Label { text: "Скидка для VIP-клиентов (%)"; font: AppTypography.labelMedium.font; color: AppTheme.current.secondaryText }
            NumberField {
                id: vip
                objectName: "pricingVip"
                Layout.fillWidth: true
                text: sheet.ctl.vipText
                rightPadding: 36
                Label { anchors.right: parent.right; anchors.rightMargin: 12; anchors.verticalCenter: parent.verticalCenter; text: " %"; color: AppTheme.current.mutedText }
            }
            VXButton {
                objectName: "pricingSave"
                Layout.fillWidth: true
                Layout.topMargin: 6
                fullWidth: true
                text: "Сохранить"
                action: () => { if (sheet.ctl.savePricing(wholesale.text, vip.text)) sheet.close() }
            }
        }
    }
}
