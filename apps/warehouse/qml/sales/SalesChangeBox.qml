import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem

// "Сдача" (accent while there is change) or "В долг" (red) beside the received field.
Rectangle {
    id: box
    objectName: "changeBox"

    property string label
    property string amount
    property int kind: 0  // 0 neutral, 1 change, 2 debt
    readonly property color tint: kind === 1 ? AppTheme.primaryText : kind === 2 ? AppTheme.errorText : AppTheme.current.mutedText

    implicitHeight: 52
    radius: 10
    color: kind === 1 ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.1)
                      : AppTheme.current.surfaceContainerHighest
    border.color: kind === 1 ? AppTheme.primaryText : AppTheme.transparent
    ColumnLayout {
        anchors.centerIn: parent
        spacing: 0
        Label { Layout.alignment: Qt.AlignHCenter; text: box.label; font: AppTypography.bodySmall.font; color: box.tint }
        Label { objectName: "changeAmount"; Layout.alignment: Qt.AlignHCenter; text: box.amount; color: box.tint
                font.pixelSize: AppTypography.labelLarge.size; font.weight: Font.Bold }
    }
}
