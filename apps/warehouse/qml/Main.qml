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

    // Every modal popup of the window dims the page, in the dark theme as well.
    VXModalScrim {}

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
