import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velkaro.DesignSystem
import Velkaro.App

// The root view of the running application.
Rectangle {
    id: root
    objectName: "rootView"
    color: AppTheme.background
    // Stock controls take the design system's colours in both brightnesses.
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.primary: AppTheme.primary
    Material.accent: AppTheme.primary
    Material.background: AppTheme.background
    Material.foreground: AppTheme.foreground

    RootViewController {
        id: app
    }

    Behavior on color {
        ColorAnimation {
            duration: app.themeAnimationMs
            easing.type: Easing.Linear
        }
    }

    // The router's current screen: the login, the warehouse choice, or a section inside the shell.
    Item {
        id: screens
        objectName: "screens"
        anchors.fill: parent

        RouterView {
            anchors.fill: parent
        }
    }

    // The stock dark theme veils the page behind a modal dialog in light grey; it is dimmed with the
    // theme's scrim instead, as in the light theme.
    // A veil joins the overlay before its colour is bound, so it is looked at once the event loop turns.
    function dimVeils() {
        if (!AppTheme.dark) return
        for (const child of root.Overlay.overlay.children) {
            const veil = child as Rectangle
            if (veil && Qt.colorEqual(veil.color, "#99fafafa")) veil.color = AppTheme.scrim
        }
    }
    Timer { id: veilCheck; interval: 0; onTriggered: root.dimVeils() }
    Connections {
        target: root.Overlay.overlay
        function onChildrenChanged() { veilCheck.restart() }
    }

    // App-wide overlays drawn above every screen.
    Item {
        id: overlays
        objectName: "overlays"
        anchors.fill: parent
        z: 1000

        SnackBarHost {
            anchors.fill: parent
        }
    }
}
