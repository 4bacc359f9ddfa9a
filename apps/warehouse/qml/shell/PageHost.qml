import QtQuick
import Velkaro.App

// Shows the router's current page of one kind: the sections inside the shell, or the pages
// outside it. A section page is built afresh for every location and every new router; a page
// outside the shell survives a new router while its location stays.
Item {
    id: root

    required property RouterController router
    property bool shellPages: true

    property string shownLocation: ""
    property int shownGeneration: -1

    function load() {
        if (router.inShell !== shellPages) {
            loader.source = ""
            shownLocation = ""
            return
        }
        const same = router.location === shownLocation
                     && (!shellPages || router.generation === shownGeneration)
        if (same && loader.status !== Loader.Null)
            return
        shownLocation = router.location
        shownGeneration = router.generation
        loader.source = ""
        loader.setSource(router.pageUrl, router.pageProperties)
    }

    Loader {
        id: loader
        objectName: "pageLoader"
        anchors.fill: parent
    }

    Connections {
        target: root.router
        function onPageChanged() { root.load() }
    }

    Component.onCompleted: load()
}
