import QtQuick
import Velkaro.App

// A storefront picture: a stored one by its web address (through the image cache), a file just
// picked on this machine as it is. `shown` is false while there is nothing to show, or it cannot be
// loaded, so the caller's placeholder stays visible.
Item {
    id: root

    property url source
    property real cornerRadius: 0
    readonly property bool web: String(root.source).startsWith("http")
    readonly property bool shown: String(root.source) !== ""
                                  && (root.web ? remote.status === CachedImageView.Ready : local.status === Image.Ready)

    CachedImageWidget {
        id: remote
        anchors.fill: parent
        visible: root.web && root.shown
        cornerRadius: root.cornerRadius
        imageUrl: root.web ? String(root.source) : ""
    }
    Image {
        id: local
        anchors.fill: parent
        visible: !root.web && root.shown
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        source: root.web ? "" : root.source
    }
}
