import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem

// A place number on a small square: the first places tinted with the card's colour, later ones neutral.
Rectangle {
    id: root

    required property int place
    required property bool tinted
    property color accent: AppTheme.primary

    width: 24
    height: 24
    radius: 6
    color: tinted ? Qt.rgba(accent.r, accent.g, accent.b, 0.15) : AppTheme.current.surfaceContainerHighest

    Label {
        anchors.centerIn: parent
        text: root.place
        font.family: AppTypography.labelSmall.font.family
        font.pixelSize: 11
        font.bold: true
        color: root.tinted ? root.accent : AppTheme.current.mutedText
    }
}
