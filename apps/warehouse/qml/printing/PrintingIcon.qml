import QtQuick
import QtQuick.Shapes
import Velkaro.DesignSystem

// Line icons of the printer choosers, on a 24×24 grid.
Item {
    id: root

    property string name
    property color color: AppTheme.current.onSurface
    property real size: 24

    readonly property var paths: ({
        "refresh": "M19 12a7 7 0 1 1 -2.05 -4.95M19 4v4h-4",
        "bluetooth": "M7 7l10 10l-5 4v-18l5 4l-10 10"
    })

    implicitWidth: size
    implicitHeight: size

    Shape {
        width: 24
        height: 24
        scale: root.size / 24
        transformOrigin: Item.TopLeft
        layer.enabled: true
        layer.samples: 4
        layer.smooth: true
        layer.textureSize.width: Math.ceil(root.size * 2)
        layer.textureSize.height: Math.ceil(root.size * 2)

        ShapePath {
            strokeColor: root.color
            strokeWidth: 2
            fillColor: AppTheme.transparent
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: root.paths[root.name] || "" }
        }
    }
}
