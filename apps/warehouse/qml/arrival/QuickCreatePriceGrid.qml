import QtQuick
import QtQuick.Layouts
import Velkaro.App

// The form's prices and quantities: cost and selling price (their captions carry the currency),
// the quantity received and the minimum stock; two columns on a wide window, one on a narrow.
GridLayout {
    id: grid

    property QuickCreateProductController form: null
    property bool compact: false
    readonly property QuickCreateFields fields: form ? form.fields : null

    // The fields by name, for the dialog and the tests.
    property alias costField: costBox.field
    property alias sellingField: sellingBox.field
    property alias quantityField: quantityBox.field
    property alias minStockField: minStockBox.field

    columns: compact ? 1 : 2
    columnSpacing: 12
    rowSpacing: 8

    LabeledNumberField {
        id: costBox
        Layout.fillWidth: true
        text: grid.fields ? grid.fields.costPrice : ""
        onEdited: grid.fields.costPrice = text
        label: grid.form ? grid.form.costLabel : ""
        placeholder: "0"
        kind: NumberValidator.Money
    }
    LabeledNumberField {
        id: sellingBox
        Layout.fillWidth: true
        text: grid.fields ? grid.fields.sellingPrice : ""
        onEdited: grid.fields.sellingPrice = text
        label: grid.form ? grid.form.sellingLabel : ""
        placeholder: "0"
        kind: NumberValidator.Money
    }
    LabeledNumberField {
        id: quantityBox
        Layout.fillWidth: true
        text: grid.fields ? grid.fields.quantity : ""
        onEdited: grid.fields.quantity = text
        label: "Количество *"
        kind: NumberValidator.Quantity
    }
    LabeledNumberField {
        id: minStockBox
        Layout.fillWidth: true
        text: grid.fields ? grid.fields.minStock : ""
        onEdited: grid.fields.minStock = text
        label: "Мин. остаток"
        placeholder: "0"
        kind: NumberValidator.Quantity
    }
}
