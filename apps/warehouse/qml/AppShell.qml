import QtQuick
import Velkaro.App
import QtQuick.Controls.Material
import Velkaro.DesignSystem

// The application shell with a demo session, for screenshots (see ShellDemoScope for its settings).
Rectangle {
    id: root
    objectName: "appShellDemo"
    color: AppTheme.background

    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.accent: AppTheme.primary
    Material.primary: AppTheme.primary
    Material.background: AppTheme.background
    Material.foreground: AppTheme.foreground

    ShellDemoScope {
        id: demo
    }

    RouterView {
        anchors.fill: parent
        scope: demo
        initialLocation: demo.initialLocation
        startCollapsed: demo.collapsed
    }
}
