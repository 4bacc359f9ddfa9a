import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The biometric re-login: a divider with "или" and the outlined button that asks the device.
ColumnLayout {
    id: root
    objectName: "biometricPart"

    required property LoginScreenController ctl

    spacing: 16

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.current.dividerColor }
        Label {
            text: "или"
            font: AppTypography.bodySmall.font
            color: AppTheme.current.secondaryText
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.current.dividerColor }
    }
    VXButton {
        objectName: "biometricButton"
        Layout.fillWidth: true
        Layout.preferredHeight: 52
        variant: VXButtonVariant.Outlined
        text: "Войти по биометрии"
        enabled: !root.ctl.isLoading
        action: () => root.ctl.biometricLogin()
    }
}
