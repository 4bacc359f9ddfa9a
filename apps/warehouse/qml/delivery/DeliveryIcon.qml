import QtQuick
import QtQuick.Shapes
import Velkaro.DesignSystem

// Line icons of the delivery orders screen and its cards, on a 24×24 grid with rounded strokes.
Item {
    id: root

    property string name
    property color color: AppTheme.onAccent
    property real size: 24

    readonly property var paths: ({
        "box": "M4 7.5l8 -4l8 4v9l-8 4l-8 -4zM4 7.5l8 4l8 -4M12 11.5v9",
        "verified": "M12 3l2.2 1.6l2.7 -0.1l0.9 2.6l2.2 1.6l-0.9 2.6l0.9 2.6l-2.2 1.6l-0.9 2.6l-2.7 -0.1l-2.2 1.6l-2.2 -1.6l-2.7 0.1l-0.9 -2.6l-2.2 -1.6l0.9 -2.6l-0.9 -2.6l2.2 -1.6l0.9 -2.6l2.7 0.1zM8.5 12l2.3 2.3l4.7 -4.6",
        "truck": "M2.5 6h11v10h-11zM13.5 9.5h4l3 3.5v3h-7M6.5 18.5a1.8 1.8 0 1 0 0.01 0M17 18.5a1.8 1.8 0 1 0 0.01 0",
        "pin": "M12 21s-6 -5.5 -6 -10a6 6 0 0 1 12 0c0 4.5 -6 10 -6 10zM12 9.5a1.5 1.5 0 1 0 0.01 0",
        "check_circle": "M3 12a9 9 0 1 0 18 0a9 9 0 1 0 -18 0M8 12.3l2.8 2.8l5.4 -5.6",
        "cancel": "M3 12a9 9 0 1 0 18 0a9 9 0 1 0 -18 0M9 9l6 6M15 9l-6 6",
        "bike": "M6 17.5a3.5 3.5 0 1 0 0.01 0M18 17.5a3.5 3.5 0 1 0 0.01 0M6 17.5l4 -7h6l2 7M10 10.5l-1.5 -3h-2M16 10.5l-1 -3h2.5M12.5 9l1 -3",
        "two_wheeler": "M5.5 17a2.5 2.5 0 1 0 0.01 0M18.5 17a2.5 2.5 0 1 0 0.01 0M5.5 17h6l3 -6h3l1 6M14 7h3l0.5 4M8 13h5",
        "car": "M4 16v-4l2 -5h12l2 5v4zM4 12h16M7.5 14.5v0.1M16.5 14.5v0.1M6 16v2.5M18 16v2.5",
        "courier": "M6 17a2.2 2.2 0 1 0 0.01 0M18 17a2.2 2.2 0 1 0 0.01 0M6 17h7l2 -5h3l1 5M11 7h4v5h-4zM9 12h6",
        "play": "M8 5.5v13l10 -6.5z",
        "check": "M7 12.3l3.5 3.5l6.5 -7",
        "info": "M3 12a9 9 0 1 0 18 0a9 9 0 1 0 -18 0M12 11v5.5M12 7.6v0.2",
        "person": "M12 4a4 4 0 1 0 0.01 0M4.5 20.5a7.5 7.5 0 0 1 15 0",
        "cash": "M3 7h18v10h-18zM12 12a2.2 2.2 0 1 0 0.01 0M6 10v0.1M18 14v0.1",
        "card": "M3 6h18v12h-18zM3 10h18M6.5 14.5h4",
        "note": "M5 4h10l4 4v12h-14zM15 4v4h4M8 12h8M8 16h5",
        "arrow_forward": "M5 12h14M13 6l6 6l-6 6",
        "checkbox": "M5 5h14v14h-14z",
        "history": "M4 12a8 8 0 1 0 2.3 -5.7M4 4.5v3.8h3.8M12 8v4.5l3 2",
        "inventory": "M4 7.5l8 -4l8 4v9l-8 4l-8 -4zM4 7.5l8 4l8 -4M12 11.5v9M8 5.5l8 4"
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
