import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem
import Velkaro.App

// The storefront sheet as the settings screen opens it: made when asked for, over a plain page.
Rectangle {
    id: root
    objectName: "storefrontScene"
    color: AppTheme.background

    Label {
        anchors.centerIn: parent
        text: "Настройки"
        font: AppTypography.headlineMedium.font
        color: AppTheme.current.mutedText
    }

    Loader {
        objectName: "storefrontLoader"
        active: false
        sourceComponent: StorefrontSettingsSheet {}
    }
}
