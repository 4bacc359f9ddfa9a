import QtQuick
import Velkaro.App

// Shows the router's current page of one kind: the sections inside the shell, or the pages
// outside it. PageHostModel decides when a page is built afresh and when the shown one stays.
Item {
    id: root

    required property RouterController router
    property bool shellPages: true

    PageHostModel {
        router: root.router
        shellPages: root.shellPages
        onPageCleared: loader.source = ""
        onPageRequested: (url, properties) => {
            loader.source = ""
            loader.setSource(url, properties)
        }
    }

    Loader {
        id: loader
        objectName: "pageLoader"
        anchors.fill: parent
    }
}
