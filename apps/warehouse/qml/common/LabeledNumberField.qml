import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// A money or quantity field with its caption over it: the shared reading, refused text marked at
// the field. `edited` follows each keystroke of the user's.
ColumnLayout {
    id: box
    property alias label: caption.text
    property alias field: input
    property alias text: input.text
    property alias placeholder: input.placeholderText
    property alias kind: input.kind
    signal edited()
    spacing: 4
    Label { id: caption; font: AppTypography.labelMedium.font; color: AppTheme.current.mutedText }
    NumberField { id: input; Layout.fillWidth: true; onTextEdited: box.edited() }
}
