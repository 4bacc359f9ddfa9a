import QtQuick
import QtQuick.Shapes
import Velkaro.DesignSystem

// The picker's own line icons on a 24×24 grid, tinted with `color`.
Item {
    id: root

    property string name
    property color color: AppTheme.onAccent
    property real size: 20

    readonly property var paths: ({
        "search": "M4 10.5a6.5 6.5 0 1 0 13 0a6.5 6.5 0 1 0 -13 0M15.2 15.2l5 5",
        "close": "M6.5 6.5L17.5 17.5M17.5 6.5L6.5 17.5",
        "place": "M12 21s-6.5 -6 -6.5 -11a6.5 6.5 0 0 1 13 0c0 5 -6.5 11 -6.5 11zM12 8a2 2 0 1 0 0.01 0",
        "my_location": "M6 12a6 6 0 1 0 12 0a6 6 0 1 0 -12 0M12 2v4M12 18v4M2 12h4M18 12h4M11 12a1 1 0 1 0 2 0a1 1 0 1 0 -2 0",
        "touch_app": "M9 11v-5a1.5 1.5 0 0 1 3 0v6l4 1a2 2 0 0 1 1.5 2.2l-0.8 5.3h-6.7l-3.5 -5a1.5 1.5 0 0 1 2.5 -1.5",
        "store": "M4 10v9h16v-9M3 6l1.5 -2.5h15l1.5 2.5v1.5a2.5 2.5 0 0 1 -5 0a2.5 2.5 0 0 1 -4.5 0a2.5 2.5 0 0 1 -4.5 0a2.5 2.5 0 0 1 -5 0zM10 19v-5h4v5",
        "add": "M12 5v14M5 12h14",
        "remove": "M5 12h14",
        "map": "M3 6l6 -2.5l6 2.5l6 -2.5v14.5l-6 2.5l-6 -2.5l-6 2.5zM9 3.5v14.5M15 6v14.5"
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
