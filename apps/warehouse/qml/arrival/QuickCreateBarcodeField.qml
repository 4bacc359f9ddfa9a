import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The form's barcode: typed or generated, with the uniqueness check's mark at the field's end
// (checking, unique, taken, not checked) and its warning under it.
ColumnLayout {
    id: section

    property QuickCreateProductController form: null
    property bool saving: false
    readonly property string barcodeState: form ? form.barcodeState : "open"

    spacing: 8

    TextField {
        objectName: "barcodeField"
        Layout.fillWidth: true
        enabled: !section.saving
        placeholderText: "Штрихкод"
        font.family: "monospace"
        font.letterSpacing: 2
        rightPadding: 40
        selectByMouse: true
        text: section.form ? section.form.barcode : ""
        onTextEdited: section.form.barcodeEdited(text)
        Item {
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 22; height: 22
            BusyIndicator { anchors.fill: parent; visible: section.barcodeState === "checking"; running: visible; padding: 0 }
            VXIcon { anchors.fill: parent; visible: section.barcodeState === "unique"; name: "ok"; size: 22; color: AppTheme.successText }
            VXIcon { anchors.fill: parent; visible: section.barcodeState === "duplicate"; name: "error"; size: 22; color: AppTheme.errorText }
            VXIcon { anchors.fill: parent; visible: section.barcodeState === "notChecked"; name: "warning"; size: 22; color: AppTheme.warningText }
        }
    }
    RowLayout {
        Layout.fillWidth: true
        QuickCreateActionButton {
            objectName: "generateBarcode"
            text: "Генерировать"
            iconName: "refresh"
            enabled: !section.saving
            onClicked: section.form.generate()
        }
        Item { Layout.fillWidth: true }
    }
    QuickCreateWarning {
        visible: section.barcodeState === "duplicate"
        text: "Этот штрихкод уже существует"
        color: AppTheme.errorText
    }
    QuickCreateWarning {
        visible: section.barcodeState === "notChecked"
        text: "Не удалось проверить штрихкод"
        color: AppTheme.warningText
    }

    component QuickCreateWarning: RowLayout {
        id: warning
        property string text
        property color color
        spacing: 6
        VXIcon { name: "warning"; size: 16; color: warning.color }
        Label { text: warning.text; color: warning.color; font: AppTypography.bodySmall.font }
    }
}
