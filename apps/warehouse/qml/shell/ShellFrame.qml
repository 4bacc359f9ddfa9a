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

    // The sidebar or the rail, built again only when the layout changes between them.
    readonly property url sideSource: shellController.layout === "desktop" ? "DesktopSidebar.qml" : "TabletRail.qml"
    onSideSourceChanged: side.setSource(sideSource, { shell: shellController })

    Loader {
        id: side
        active: !root.mobile
        height: parent.height
        Component.onCompleted: setSource(root.sideSource, { shell: shellController })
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
        onLoaded: (bottomBar.item as MobileBar).moreRequested.connect(() => drawer.open())
        Component.onCompleted: setSource("MobileBar.qml", { shell: shellController })
    }

    MobileDrawer {
        id: drawer
        shell: shellController
        height: root.height
        interactive: root.mobile
    }
}
