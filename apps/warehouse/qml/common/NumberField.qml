import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velkaro.DesignSystem
import Velkaro.App

// A money or quantity field. A comma or a point marks the decimals and blanks may group thousands;
// a text that is not a number of the field's kind stays as typed, in the error colour with the
// reason beside it, and is not submitted (editingFinished and accepted wait for a number).
TextField {
    id: field

    property alias kind: checker.kind
    // Off where the reader of the text takes no thousands groups: a blank inside is then refused.
    property alias groups: checker.groups
    // The reason the text is refused; empty while it is empty or reads as a number.
    readonly property string error: checker.errorFor(text)

    inputMethodHints: kind === NumberValidator.Quantity ? Qt.ImhDigitsOnly : Qt.ImhFormattedNumbersOnly
    selectByMouse: true
    validator: NumberValidator { id: checker }
    color: error.length > 0 ? AppTheme.errorText : Material.foreground

    ToolTip.visible: error.length > 0 && (activeFocus || hovered)
    ToolTip.text: error
    ToolTip.delay: 0
}
