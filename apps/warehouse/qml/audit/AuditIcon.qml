import QtQuick
import QtQuick.Shapes
import Velkaro.DesignSystem

// Line icons of the stock count screen, on a 24×24 grid.
Item {
    id: root

    property string name
    property color color: AppTheme.onAccent
    property real size: 24

    readonly property var paths: ({
        "checklist": "M10 6h10M10 12h10M10 18h10M3.5 6l1.5 1.5l2.5 -3M3.5 12l1.5 1.5l2.5 -3M3.5 18l1.5 1.5l2.5 -3",
        "play": "M7 4.5v15l12 -7.5z",
        "history": "M4 12a8 8 0 1 0 2.4 -5.7M4 4v4h4M12 8v4.5l3 2",
        "save": "M5 4h11l3 3v13h-14zM8 4v5h7v-5M8 20v-6h8v6",
        "check": "M5 12.5l4.5 4.5l9.5 -10",
        "back": "M19 12h-14M11 6l-6 6l6 6",
        "down": "M12 5v14M6 13l6 6l6 -6",
        "up": "M12 19v-14M6 11l6 -6l6 6",
        "search": "M10.5 4a6.5 6.5 0 1 0 0.01 0M15.5 15.5l4.5 4.5",
        "box": "M4 8l8 -4l8 4v8l-8 4l-8 -4zM4 8l8 4l8 -4M12 12v8",
        "warning": "M12 4l9 16h-18zM12 10v4.5M12 17.2v0.2",
        "info": "M3 12a9 9 0 1 0 18 0a9 9 0 1 0 -18 0M12 11v5.5M12 7.6v0.2"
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
