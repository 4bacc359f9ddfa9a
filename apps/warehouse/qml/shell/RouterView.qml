import QtQuick
import Velkaro.App

// The root view's content: the router's current page, inside the application shell for sections.
Item {
    id: root

    property bool startCollapsed: false

    objectName: "routerView"

    RouterController {
        id: routerController
        objectName: "router"
    }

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
        Component.onCompleted: setSource("ShellFrame.qml",
                                         { router: routerController, startCollapsed: root.startCollapsed })
    }
}
