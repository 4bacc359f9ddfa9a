pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// Cities of the country as chips; each ticked city becomes a zone of its own, in ticking order.
VXDialog {
    id: dialog
    objectName: "cityZoneDialog"

    required property DeliveryZonesScreenController ctl
    property var ticked: []

    maxWidth: 448
    height: Math.min(parent ? parent.height - 32 : 600, implicitHeight)
    closePolicy: Popup.CloseOnEscape

    readonly property bool valid: fee.error === "" && freeFrom.error === "" && minOrder.error === ""
                                  && minutes.error === ""

    function toggle(name: string) {
        const at = ticked.indexOf(name);
        const next = ticked.slice();
        if (at >= 0)
            next.splice(at, 1);
        else
            next.push(name);
        ticked = next;
    }

    onAboutToShow: {
        ticked = [];
        fee.text = "150";
        freeFrom.text = "1000";
        minOrder.text = "200";
        minutes.text = "90";
    }

    header: RowLayout {
        spacing: 8
        VXIcon {
            Layout.leftMargin: 24
            Layout.topMargin: 20
            name: "location_city"
            size: 24
            color: AppTheme.successText
        }
        Label {
            Layout.topMargin: 20
            Layout.fillWidth: true
            text: "Выберите города"
            font: AppTypography.headlineSmall.font
            color: AppTheme.current.onSurface
        }
    }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth
        ColumnLayout {
            width: parent.width
            spacing: 10
            Label {
                text: "Города доставки"
                font: AppTypography.labelLarge.font
                color: AppTheme.current.onSurface
            }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: dialog.ctl.cities
                    delegate: Rectangle {
                        id: chip
                        required property var modelData
                        readonly property bool on: dialog.ticked.indexOf(chip.modelData.name) >= 0
                        objectName: "cityChip_" + chip.modelData.name
                        width: chipRow.implicitWidth + 24
                        height: 34
                        radius: 17
                        color: on ? Qt.rgba(AppTheme.success.r, AppTheme.success.g, AppTheme.success.b, 0.18)
                                  : AppTheme.current.chipBackground
                        border.width: 1
                        border.color: on ? AppTheme.success : AppTheme.current.chipBorderColor
                        Row {
                            id: chipRow
                            anchors.centerIn: parent
                            spacing: 4
                            VXIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                visible: chip.on
                                name: "check"
                                size: 16
                                color: AppTheme.successText
                            }
                            Label {
                                anchors.verticalCenter: parent.verticalCenter
                                text: chip.modelData.name
                                color: AppTheme.current.onSurface
                            }
                        }
                        TapHandler { onTapped: dialog.toggle(chip.modelData.name) }
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                ZoneNumberField {
                    id: fee
                    objectName: "cityFee"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    label: "Стоимость"
                    suffix: "сом"
                    error: dialog.ctl.moneyError(text)
                }
                ZoneNumberField {
                    id: freeFrom
                    objectName: "cityFreeFrom"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    label: "Бесплатно от"
                    suffix: "сом"
                    error: dialog.ctl.moneyError(text)
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                ZoneNumberField {
                    id: minOrder
                    objectName: "cityMinOrder"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    label: "Мин. заказ"
                    suffix: "сом"
                    error: dialog.ctl.moneyError(text)
                }
                ZoneNumberField {
                    id: minutes
                    objectName: "cityMinutes"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    label: "Время"
                    suffix: "мин"
                    error: dialog.ctl.minutesError(text)
                }
            }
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
            objectName: "cityAddButton"
            Layout.rightMargin: 8
            text: "Добавить"
            flat: true
            enabled: dialog.ticked.length > 0 && dialog.valid && !dialog.ctl.busy
            onClicked: if (dialog.ctl.addCityZones(dialog.ticked, fee.text, freeFrom.text, minOrder.text, minutes.text)) dialog.close()
        }
    }
}
