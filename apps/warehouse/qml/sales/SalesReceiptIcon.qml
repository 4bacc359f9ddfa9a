import QtQuick
import QtQuick.Shapes
import Velkaro.DesignSystem

// Line icons of the receipt dialog, on a 24×24 grid.
Item {
    id: root

    property string name
    property color color: AppTheme.onAccent
    property real size: 24

    readonly property var paths: ({
        "receipt": "M6 3h12v18l-2 -1.5l-2 1.5l-2 -1.5l-2 1.5l-2 -1.5l-2 1.5zM9 8h6M9 12h6M9 16h3",
        "photo": "M4 5h16v14h-16zM4 16l5 -5l4 4l2 -2l5 5M15.5 8.5a1.5 1.5 0 1 0 0.01 0",
        "print": "M7 9v-5h10v5M7 17h-3v-8h16v8h-3M7 14h10v6h-10z"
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
