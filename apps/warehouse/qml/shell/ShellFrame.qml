import QtQuick
import Velkaro.App
import Velkaro.DesignSystem

// The application shell around the section pages: desktop sidebar (900 and wider), tablet rail
// (600 to 899) or mobile bottom bar with a drawer (below 600).
Item {
    id: root

    required property RouterController router
    property bool startCollapsed: false

    objectName: "appShell"

    AppShellController {
        id: shellController
        objectName: "appShellController"
        router: root.router
        view: root
        width: root.width
    }

    Component.onCompleted: if (startCollapsed && !shellController.collapsed) shellController.toggleCollapsed()

    readonly property bool mobile: shellController.layout === "mobile"
    readonly property real navWidth: side.item ? (side.item as Item).width : 0
    // The page ends above the mobile bar, so nothing of it (a bottom bar, a form's buttons) hides
    // behind the bar.
    readonly property real bottomBarHeight: root.mobile && bottomBar.item ? (bottomBar.item as Item).height : 0

    Loader {
        id: side
        active: !root.mobile
        height: parent.height
        sourceComponent: shellController.layout === "desktop" ? desktop : tablet
    }

    PageHost {
        id: content
        objectName: "shellContent"
        x: root.mobile ? 0 : root.navWidth
        width: root.width - x
        height: root.height - root.bottomBarHeight
        router: root.router
        shellPages: true
    }

    Loader {
        id: bottomBar
        active: root.mobile
        anchors.bottom: parent.bottom
        width: parent.width
        sourceComponent: MobileBar {
            shell: shellController
            onMoreRequested: drawer.open()
        }
    }

    MobileDrawer {
        id: drawer
        shell: shellController
        height: root.height
        interactive: root.mobile
    }

    Component {
        id: desktop
        DesktopSidebar { shell: shellController }
    }
    Component {
        id: tablet
        TabletRail { shell: shellController }
    }
}
