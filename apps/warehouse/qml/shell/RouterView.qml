import QtQuick
import Velkaro.App

// The root view's content: the router's current page, inside the application shell for sections.
Item {
    id: root

    // Unset in the running application (the root scope); demo views hand in their own.
    property ProviderScope scope: null
    property string initialLocation: ""
    property bool startCollapsed: false

    objectName: "routerView"

    RouterController {
        id: routerController
        objectName: "router"
        scope: root.scope
    }

    // The first move waits for the next turn of the event loop, once the views are complete.
    Timer {
        id: initialMove
        interval: 0
        onTriggered: routerController.go(root.initialLocation)
    }
    Component.onCompleted: if (initialLocation !== "") initialMove.start()

    PageHost {
        objectName: "outsidePages"
        anchors.fill: parent
        router: routerController
        shellPages: false
    }

    Loader {
        objectName: "shellLoader"
        anchors.fill: parent
        active: routerController.inShell
        sourceComponent: ShellFrame {
            router: routerController
            startCollapsed: root.startCollapsed
        }
    }
}
