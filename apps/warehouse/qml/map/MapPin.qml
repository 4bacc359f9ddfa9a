pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Velkaro.DesignSystem

// The warehouse marker: an accent circle with a white border and a shop icon, over a tail that
// points at the spot. 40 × 50, the tail's tip at the bottom centre.
Item {
    id: pin
    width: 40
    height: 50

    readonly property color accent: AppTheme.primary

    Rectangle {  // soft accent shadow
        x: (pin.width - 36) / 2
        y: 4
        width: 36
        height: 36
        radius: 18
        color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.25)
    }
    Rectangle {
        id: head
        x: (pin.width - 32) / 2
        y: 4
        width: 32
        height: 32
        radius: 16
        color: pin.accent
        border.color: AppTheme.onAccent
        border.width: 2.5

        VXIcon {
            anchors.centerIn: parent
            name: "store"
            color: AppTheme.onAccent
            size: 16
        }
    }
    VXShapeHost {
        Shape {  // the tail: a triangle 12 wide and 10 high under the circle
            x: (pin.width - 12) / 2
            y: head.y + head.height - 1
            width: 12
            height: 10
            ShapePath {
                fillColor: pin.accent
                strokeColor: AppTheme.transparent
                startX: 0; startY: 0
                PathLine { x: 6; y: 10 }
                PathLine { x: 12; y: 0 }
                PathLine { x: 0; y: 0 }
            }
        }
    }
}
