import QtQuick
import QtQuick.Shapes
import Velkaro.DesignSystem

// Line icons of the services screen, its request cards and the service editor, on a 24×24 grid with
// rounded strokes.
Item {
    id: root

    property string name
    property color color: AppTheme.onAccent
    property real size: 24

    readonly property var paths: ({
        "services": "M14.7 6.3a4 4 0 0 0 -5.4 5.2l-5.3 5.3a1.8 1.8 0 0 0 2.5 2.5l5.3 -5.3a4 4 0 0 0 5.2 -5.4l-2.5 2.5l-2.3 -0.5l-0.5 -2.3z",
        "chevron_right": "M9 6l6 6l-6 6",
        "plus": "M12 5v14M5 12h14",
        "schedule": "M3 12a9 9 0 1 0 18 0a9 9 0 1 0 -18 0M12 7v5l3 2",
        "check_circle_outline": "M3 12a9 9 0 1 0 18 0a9 9 0 1 0 -18 0M8 12.3l2.8 2.8l5.4 -5.6",
        "check": "M7 12.3l3.5 3.5l6.5 -7",
        "engineering": "M5 13a7 7 0 0 1 14 0M3.5 13h17M10 6.2v3.3M14 6.2v3.3M8 16a4 4 0 0 0 8 0",
        "cancel": "M3 12a9 9 0 1 0 18 0a9 9 0 1 0 -18 0M9 9l6 6M15 9l-6 6",
        "help": "M3 12a9 9 0 1 0 18 0a9 9 0 1 0 -18 0M9.5 9.5a2.5 2.5 0 1 1 3.5 2.3c-0.7 0.3 -1 0.9 -1 1.7M12 16.5v0.2",
        "pin": "M12 21s-6 -5.5 -6 -10a6 6 0 0 1 12 0c0 4.5 -6 10 -6 10zM12 9.5a1.5 1.5 0 1 0 0.01 0",
        "phone": "M5 4h4l2 5l-2.5 1.5a11 11 0 0 0 5 5l1.5 -2.5l5 2v4a2 2 0 0 1 -2 2a16 16 0 0 1 -15 -15a2 2 0 0 1 2 -2",
        "inbox": "M4 13h4l1 3h6l1 -3h4M4 13l2.5 -8h11l2.5 8v6h-16z",
        "close": "M6.5 6.5L17.5 17.5M17.5 6.5L6.5 17.5",
        "add_photo": "M4 8h3l2 -3h6l2 3h3v11h-16zM12 10.5a3 3 0 1 0 0.01 0M19 2v4M17 4h4",
        "camera": "M4 8h3l2 -3h6l2 3h3v11h-16zM12 10a3.5 3.5 0 1 0 0.01 0",
        "gallery": "M5 5h14v14h-14zM5 16l4 -4l3 3l3 -3l4 4M15 8.5a1 1 0 1 0 0.01 0",
        "delete": "M5 7h14M10 11v6M14 11v6M6 7l1 12a2 2 0 0 0 2 2h6a2 2 0 0 0 2 -2l1 -12M9 7v-3h6v3"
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
