import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem

// The top of an organisation sheet: its title and, when given, a one-line dimmed subtitle.
ColumnLayout {
    property string title
    property string subtitle
    spacing: 4
    Label {
        Layout.fillWidth: true
        text: parent.title
        elide: Text.ElideRight
        font: AppTypography.headlineSmall.font
        color: AppTheme.current.onSurface
    }
    Label {
        Layout.fillWidth: true
        visible: text.length > 0
        text: parent.subtitle
        elide: Text.ElideRight
        font: AppTypography.bodyMedium.font
        color: AppTheme.current.mutedText
    }
}
