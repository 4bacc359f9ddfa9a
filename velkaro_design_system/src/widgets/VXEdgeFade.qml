import QtQuick
import Velkaro.DesignSystem

// Fades the ends of a horizontally scrolling row (chips) into its background, on the side where
// more of the row lies out of sight, so the user sees that it scrolls. Place it over the view,
// filling it.
Item {
    id: root

    required property Flickable view
    // The colour behind the row.
    property color color: AppTheme.background
    property real fadeWidth: 28

    readonly property color clear: Qt.rgba(root.color.r, root.color.g, root.color.b, 0)
    readonly property bool moreBefore: view.contentX > view.originX + 1
    readonly property bool moreAfter: view.contentX + view.width < view.originX + view.contentWidth - 1

    enabled: false  // taps go through to the chips

    Rectangle {
        objectName: "fadeStart"
        width: root.fadeWidth
        height: root.height
        opacity: root.moreBefore ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 120 } }
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: root.color }
            GradientStop { position: 1; color: root.clear }
        }
    }
    Rectangle {
        objectName: "fadeEnd"
        x: root.width - width
        width: root.fadeWidth
        height: root.height
        opacity: root.moreAfter ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 120 } }
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: root.clear }
            GradientStop { position: 1; color: root.color }
        }
    }
}
