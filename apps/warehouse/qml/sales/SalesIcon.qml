import QtQuick
import QtQuick.Shapes
import Velkaro.DesignSystem

// Line icons of the point of sale, on a 24×24 grid.
Item {
    id: root

    property string name
    property color color: AppTheme.onAccent
    property real size: 24

    readonly property var paths: ({
        "box": "M4 8l8 -4l8 4v8l-8 4l-8 -4zM4 8l8 4l8 -4M12 12v8",
        "search": "M10.5 4a6.5 6.5 0 1 0 0.01 0M15.5 15.5l4.5 4.5",
        "title": "M5 6h14M12 6v13M9 19h6",
        "qr": "M4 4h6v6h-6zM14 4h6v6h-6zM4 14h6v6h-6zM14 14h2v2h-2zM18 18h2v2h-2zM14 18h2M18 14h2",
        "card": "M3 6h18v12h-18zM3 10h18M6 15h4",
        "sort": "M4 7h16M7 12h10M10 17h4",
        "drop_down": "M7 10l5 5l5 -5",
        "close": "M6.5 6.5L17.5 17.5M17.5 6.5L6.5 17.5",
        "plus": "M12 5v14M5 12h14",
        "minus": "M5 12h14",
        "delete": "M5 7h14M10 11v6M14 11v6M6 7l1 12a2 2 0 0 0 2 2h6a2 2 0 0 0 2 -2l1 -12M9 7v-3h6v3",
        "cart": "M3 4h2l2.5 11h10.5l2 -8h-14M9 19.5a1 1 0 1 0 0.01 0M17 19.5a1 1 0 1 0 0.01 0",
        "add_cart": "M3 4h2l2.5 11h10.5l2 -8h-14M9 19.5a1 1 0 1 0 0.01 0M17 19.5a1 1 0 1 0 0.01 0M13 8v4M11 10h4",
        "save": "M5 4h11l3 3v13h-14zM8 4v5h7v-5M8 20v-6h8v6",
        "clear_all": "M5 7h14M7 12h10M9 17h6",
        "person": "M8 8a4 4 0 1 0 8 0a4 4 0 1 0 -8 0M4.5 21a7.5 7.5 0 0 1 15 0",
        "person_add": "M5 8a4 4 0 1 0 8 0a4 4 0 1 0 -8 0M1.5 21a7.5 7.5 0 0 1 15 0M19 8v6M16 11h6",
        "person_off": "M8 8a4 4 0 1 0 8 0a4 4 0 1 0 -8 0M4.5 21a7.5 7.5 0 0 1 15 0M4 4l16 16",
        "chevron_right": "M9 6l6 6l-6 6",
        "comment": "M4 5h16v11h-9l-5 4v-4h-2z",
        "attach": "M16.5 7.5l-7.5 7.5a2 2 0 0 0 3 3l8 -8a4 4 0 0 0 -6 -6l-8 8a6 6 0 0 0 8.5 8.5l6.5 -6.5",
        "percent": "M6 18l12 -12M7.5 7.5a1.5 1.5 0 1 0 0.01 0M16.5 16.5a1.5 1.5 0 1 0 0.01 0",
        "check": "M5 12.5l4.5 4.5l9.5 -10",
        "service": "M6 4a2.5 2.5 0 1 0 0.01 0M6 15a2.5 2.5 0 1 0 0.01 0M8 6l12 10M8 14l12 -10",
        "expand": "M6 15l6 -6l6 6"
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
