import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem

// One figure of an opened row: "label: value", the value cut when too long.
Row {
    id: root

    required property string label
    required property string value

    spacing: 0
    Label {
        id: caption
        text: root.label + ": "
        font: AppTypography.bodySmall.font
        color: AppTheme.current.mutedText
    }
    Label {
        width: Math.max(0, root.width - caption.implicitWidth)
        text: root.value
        elide: Text.ElideRight
        maximumLineCount: 1
        font.family: AppTypography.bodySmall.font.family
        font.pixelSize: AppTypography.bodySmall.font.pixelSize
        font.weight: Font.Medium
        color: AppTheme.current.onSurface
    }
}
