import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem

// The dark theme's scrim under every modal popup of the window it stands in. Material dims the page
// with a light grey in its dark theme, which washes the page out instead of darkening it. Every
// popup's dimmer is a child of the window's overlay, so they are recoloured here, once per window,
// not per dialog. The root view declares one; a popup that sets its own Overlay.modal keeps it.
Item {
    id: scrim
    visible: false

    // Material's own dimmer colours (light theme, dark theme): only these are replaced.
    readonly property color materialLightDim: "#99303030"
    readonly property color materialDarkDim: "#99fafafa"
    readonly property Item overlay: Overlay.overlay

    function recolour() {
        if (!overlay)
            return
        const children = overlay.children
        for (let i = 0; i < children.length; ++i) {
            const child = children[i]
            if (child.color !== undefined
                    && (Qt.colorEqual(child.color, materialDarkDim) || Qt.colorEqual(child.color, materialLightDim))) {
                child.color = Qt.binding(() => AppTheme.dark ? AppTheme.scrimStrong : scrim.materialLightDim)
            }
        }
    }

    // A dimmer joins the overlay before its colour binding has run: look once it has.
    Timer { id: later; interval: 0; onTriggered: scrim.recolour() }
    Connections {
        target: scrim.overlay
        function onChildrenChanged() { later.restart() }
    }
}
