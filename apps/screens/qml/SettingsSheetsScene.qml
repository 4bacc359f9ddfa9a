import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velkaro.DesignSystem
import Velkaro.App

// The settings sheets as the settings screen opens them, over a plain page: a scene calls one of the
// open functions.
Rectangle {
    id: root
    objectName: "settingsSheetsScene"
    color: AppTheme.background

    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.accent: AppTheme.primary
    Material.background: AppTheme.background
    Material.foreground: AppTheme.foreground

    property var sheet: null

    function show(file, properties) {
        const component = Qt.createComponent("qrc:/qt/qml/Velkaro/App/qml/settings/" + file)
        if (component.status !== Component.Ready) {
            console.warn(component.errorString())
            return
        }
        sheet = component.createObject(root, properties)
        sheet.open()
    }
    function openPaymentMethods() { show("PaymentMethodsSheet.qml", {}) }
    function openEditPaymentMethod(methodId) { show("EditPaymentMethodSheet.qml", { methodId: methodId }) }
    function openRole(roleId) { show("EditRoleSheet.qml", { roleId: roleId }) }
    function openReceiptSettings() { show("ReceiptPrinterSettingsSheet.qml", {}) }

    Label {
        anchors.centerIn: parent
        text: "Настройки"
        font: AppTypography.headlineSmall.font
        color: AppTheme.current.mutedText
    }
}
