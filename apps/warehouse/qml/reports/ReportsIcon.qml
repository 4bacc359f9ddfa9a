import QtQuick
import QtQuick.Shapes
import Velkaro.DesignSystem

// The reports page's own line icons on a 24×24 grid (the operation icons are the dashboard's).
Item {
    id: root

    property string name
    property color color: AppTheme.current.onSurface
    property real size: 20

    readonly property var paths: ({
        "inbox": "M4 13l2.5 -8h11l2.5 8v6h-16zM4 13h5l1 2h4l1 -2h5",
        "search": "M10.5 4a6.5 6.5 0 1 0 0.01 0M15.5 15.5l4.5 4.5",
        "comment": "M5 5h14a1 1 0 0 1 1 1v10a1 1 0 0 1 -1 1h-9l-4 3v-3h-1a1 1 0 0 1 -1 -1v-10a1 1 0 0 1 1 -1zM8 9h8M8 13h5"
    })

    implicitWidth: size
    implicitHeight: size

    Shape {
        width: 24
        height: 24
        scale: root.size / 24
        transformOrigin: Item.TopLeft
        layer.enabled: true
        layer.textureSize.width: Math.ceil(root.size * 2)
        layer.textureSize.height: Math.ceil(root.size * 2)
        layer.samples: 4
        layer.smooth: true

        ShapePath {
            strokeColor: root.color
            strokeWidth: 1.8
            fillColor: AppTheme.transparent
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: root.paths[root.name] || "" }
        }
    }
}
