import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velkaro.DesignSystem

// The kit's dialog: modal over the whole window, centred, in the theme's look: its surface and
// radius, its title in the heading style. It is `maxWidth` wide, narrowed on a small window to
// leave `sideMargin` free at each side (`maxWidth` 0: as wide as its content). `accent` tints its
// buttons and fields. What a dialog holds and its buttons are its own; a header of its own
// replaces the title.
Dialog {
    id: dialog

    property real maxWidth: 420
    property real sideMargin: 16
    property color accent: AppTheme.primary

    // Over the whole window, wherever the dialog is declared.
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: maxWidth > 0 ? Math.min(parent ? parent.width - 2 * sideMargin : maxWidth, maxWidth) : implicitWidth
    modal: true
    // A popup takes its Material attachment from the window, not from where it is declared.
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.accent: accent
    Material.primary: accent
    Material.background: AppTheme.current.dialogBackground
    Material.foreground: AppTheme.foreground

    // The theme's surface, drawn plainly: the style's raised one is a shader effect, which a window
    // rendered without shaders leaves out, leaving the dialog see-through.
    background: Rectangle {
        color: AppTheme.current.dialogBackground
        radius: AppTheme.current.dialogRadius
    }

    header: Label {
        text: dialog.title
        visible: dialog.title.length > 0
        elide: Label.ElideRight
        padding: 24
        bottomPadding: 0
        font: AppTypography.headlineSmall.font
        color: AppTheme.current.onSurface
    }
}
