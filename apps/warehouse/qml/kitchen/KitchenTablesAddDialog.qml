pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// "Добавить новый стол": name, seats (4 unless changed) and zone. "Добавить" waits for a name and for
// seats that read as a whole number; an empty seats field gives 4.
VXDialog {
    id: dialog
    objectName: "addTableDialog"

    required property KitchenTablesScreenController ctl

    maxWidth: 420
    title: "Добавить новый стол"

    readonly property bool ready: name.text.length > 0 && seats.error.length === 0

    onAboutToShow: {
        name.clear()
        seats.text = "4"
        zone.currentIndex = 0
        name.forceActiveFocus()
    }

    function submit() {
        if (ctl.addTable(name.text, seats.text, zone.currentValue))
            close()
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 6

        Label {
            text: "Название стола (например: Стол №5)"
            font: AppTypography.labelMedium.font
            color: AppTheme.current.mutedText
        }
        TextField {
            id: name
            objectName: "tableNameField"
            Layout.fillWidth: true
            onAccepted: dialog.submit()
        }
        Label {
            Layout.topMargin: 8
            text: "Количество мест"
            font: AppTypography.labelMedium.font
            color: AppTheme.current.mutedText
        }
        NumberField {
            id: seats
            objectName: "tableSeatsField"
            Layout.fillWidth: true
            kind: NumberValidator.Quantity
            onAccepted: dialog.submit()
        }
        Label {
            objectName: "tableSeatsError"
            Layout.fillWidth: true
            visible: seats.error.length > 0
            text: seats.error
            wrapMode: Text.WordWrap
            font: AppTypography.bodySmall.font
            color: AppTheme.errorText
        }
        Label {
            Layout.topMargin: 8
            text: "Зона заведения"
            font: AppTypography.labelMedium.font
            color: AppTheme.current.mutedText
        }
        ComboBox {
            id: zone
            objectName: "tableZoneField"
            Layout.fillWidth: true
            textRole: "label"
            valueRole: "value"
            model: dialog.ctl.zones
        }
    }

    footer: DialogButtonBox {
        Button {
            text: "Отмена"
            flat: true
            font.capitalization: Font.MixedCase
            DialogButtonBox.buttonRole: Dialog.RejectRole
        }
        Button {
            objectName: "addTableButton"
            text: "Добавить"
            flat: true
            enabled: dialog.ready
            font.capitalization: Font.MixedCase
            onClicked: dialog.submit()
        }
    }
}
