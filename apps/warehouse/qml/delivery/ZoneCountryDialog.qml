import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The whole country as one zone: fee, minimum order and time, prefilled; an empty field takes its
// prefilled value, other text is refused at the field.
VXDialog {
    id: dialog
    objectName: "countryZoneDialog"

    required property DeliveryZonesScreenController ctl

    maxWidth: 420
    title: "Вся Кыргызская Республика"
    closePolicy: Popup.CloseOnEscape

    readonly property bool valid: fee.error === "" && minOrder.error === "" && minutes.error === ""

    onAboutToShow: {
        fee.text = "300";
        minOrder.text = "1000";
        minutes.text = "1440";
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 10
        Label {
            Layout.fillWidth: true
            text: "Ваши товары будут доступны для заказа из любой точки КР."
            wrapMode: Text.Wrap
            color: AppTheme.current.secondaryText
        }
        ZoneNumberField {
            id: fee
            objectName: "countryFee"
            Layout.fillWidth: true
            label: "Стоимость доставки (сом)"
            suffix: "сом"
            error: dialog.ctl.moneyError(text)
        }
        ZoneNumberField {
            id: minOrder
            objectName: "countryMinOrder"
            Layout.fillWidth: true
            label: "Мин. заказ (сом)"
            suffix: "сом"
            error: dialog.ctl.moneyError(text)
        }
        ZoneNumberField {
            id: minutes
            objectName: "countryMinutes"
            Layout.fillWidth: true
            label: "Время доставки (мин)"
            suffix: "мин"
            error: dialog.ctl.minutesError(text)
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        Button {
            text: "Отмена"
            flat: true
            onClicked: dialog.close()
        }
        Button {
            objectName: "countryAddButton"
            Layout.rightMargin: 8
            text: "Добавить"
            flat: true
            enabled: dialog.valid && !dialog.ctl.busy
            onClicked: if (dialog.ctl.addCountryZone(fee.text, minOrder.text, minutes.text)) dialog.close()
        }
    }
}
