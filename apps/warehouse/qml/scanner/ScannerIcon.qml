import QtQuick
import QtQuick.Shapes
import Velkaro.DesignSystem

// The scanner page's line icons on a 24×24 grid; `filled` paints the shape instead of stroking it.
Item {
    id: root

    property string name
    property color color: AppTheme.onAccent
    property real size: 24
    property bool filled: false

    readonly property var paths: ({
        "arrow_back": "M19 12H5M11 6l-6 6l6 6",
        "flash_on": "M13 2L4.5 13.5H11L10 22L18.5 10.5H12L13 2z",
        "flash_off": "M13 2L4.5 13.5H11L10 22L18.5 10.5H12L13 2zM3 3L21 21",
        "camera": "M4 7h3.2l1.8 -2.6h6l1.8 2.6h3.2a1 1 0 0 1 1 1v11a1 1 0 0 1 -1 1h-16a1 1 0 0 1 -1 -1v-11"
                  + "a1 1 0 0 1 1 -1zM12 9.5a3.5 3.5 0 1 0 0.01 0"
    })

    implicitWidth: size
    implicitHeight: size

    Shape {
        width: root.size
        height: root.size
        layer.enabled: true
        layer.samples: 4
        layer.smooth: true

        ShapePath {
            scale: Qt.size(root.size / 24, root.size / 24)
            strokeColor: root.color
            strokeWidth: root.filled ? 0 : 1.8 * root.size / 24
            fillColor: root.filled ? root.color : AppTheme.transparent
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: root.paths[root.name] || "" }
        }
    }
}
