import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem

// "Показывать в приложении доставки": the product's place in the storefront, a switch on a card
// tinted while it is on.
Rectangle {
    id: card

    property alias checked: storefront.checked
    signal toggled()

    implicitHeight: 64
    radius: 12
    color: storefront.checked ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.08)
                              : AppTheme.transparent
    border.color: storefront.checked ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.35)
                                     : AppTheme.current.cardBorderColor
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 4
        spacing: 10
        VXIcon { name: "delivery"; size: 22; color: storefront.checked ? AppTheme.primaryText : AppTheme.current.mutedText }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Label { Layout.fillWidth: true; text: "Показывать в приложении доставки"; elide: Text.ElideRight
                    font: AppTypography.labelLarge.font; color: AppTheme.current.onSurface }
            Label { Layout.fillWidth: true; text: "Клиенты смогут заказывать онлайн"; elide: Text.ElideRight
                    font: AppTypography.bodySmall.font; color: AppTheme.current.mutedText }
        }
        Switch {
            id: storefront
            objectName: "storefrontSwitch"
            onToggled: card.toggled()
        }
    }
}
