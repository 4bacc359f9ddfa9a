pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes

// A circular spinner: a three-quarter ring turning once a second.
Item {
    id: root

    property color color: "white"
    property real strokeWidth: 2
    property bool running: visible

    implicitWidth: 20
    implicitHeight: 20

    VXShapeHost {
        Shape {
            id: ring
            anchors.fill: parent
            layer.enabled: true
            layer.samples: 4

            ShapePath {
                strokeColor: root.color
                strokeWidth: root.strokeWidth
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                PathAngleArc {
                    centerX: root.width / 2
                    centerY: root.height / 2
                    radiusX: (root.width - root.strokeWidth) / 2
                    radiusY: (root.height - root.strokeWidth) / 2
                    startAngle: -90
                    sweepAngle: 270
                }
            }

            RotationAnimator on rotation {
                from: 0
                to: 360
                duration: 1000
                loops: Animation.Infinite
                running: root.running
            }
        }
    }
}
