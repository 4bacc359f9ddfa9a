import QtQuick
import Velkaro.DesignSystem
import Velkaro.App

// A photo from a URL through the disk cache, with a loading and a missing-image placeholder.
// `errorView`, when given, shows in place of the missing-image placeholder after a failure.
Item {
    id: root

    property string imageUrl
    property int fit: CachedImageView.Cover
    property real cornerRadius: 0
    property Component errorView: null

    readonly property int status: view.status
    readonly property color placeholderColor: Qt.rgba(AppTheme.current.surfaceContainerHighest.r,
                                                      AppTheme.current.surfaceContainerHighest.g,
                                                      AppTheme.current.surfaceContainerHighest.b, 0.3)
    // Not "onSurface": a name of "on" and a capital is taken for a signal handler and reads as no colour.
    readonly property color ink: AppTheme.current.onSurface

    Rectangle {
        objectName: "missingPlaceholder"
        anchors.fill: parent
        radius: root.cornerRadius
        color: root.placeholderColor
        visible: view.status === CachedImageView.Empty
                 || (view.status === CachedImageView.Error && root.errorView === null)

        VXIcon {
            objectName: "missingPlaceholderIcon"
            anchors.centerIn: parent
            name: "image"
            size: view.placeholderIconSize(root.width)
            color: Qt.rgba(root.ink.r, root.ink.g, root.ink.b, 0.2)
        }
    }

    Loader {
        anchors.fill: parent
        active: view.status === CachedImageView.Error && root.errorView !== null
        sourceComponent: root.errorView
    }

    Rectangle {
        objectName: "loadingPlaceholder"
        anchors.fill: parent
        color: root.placeholderColor
        opacity: view.status === CachedImageView.Loading ? 1 : 0
        visible: opacity > 0
        // Appears at once; leaves slowly under the arriving photo.
        Behavior on opacity {
            enabled: view.status !== CachedImageView.Loading
            NumberAnimation { duration: 1000 }
        }

        VXSpinner {
            anchors.centerIn: parent
            width: 20
            height: 20
            strokeWidth: 2
            running: parent.visible
            color: Qt.rgba(root.ink.r, root.ink.g, root.ink.b, 0.3)
        }
    }

    CachedImageView {
        id: view
        objectName: "cachedImageView"
        anchors.fill: parent
        imageUrl: root.imageUrl
        fit: root.fit
        radius: root.cornerRadius
        opacity: status === CachedImageView.Ready ? 1 : 0
        Behavior on opacity {
            enabled: view.status === CachedImageView.Ready
            NumberAnimation { duration: 200 }
        }
    }
}
