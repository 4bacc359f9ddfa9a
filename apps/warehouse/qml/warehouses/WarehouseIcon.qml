import QtQuick
import QtQuick.Shapes
import Velkaro.DesignSystem

// The warehouse screen's line icons on a 24×24 grid, tinted with `color`.
Item {
    id: root

    property string name
    property color color: AppTheme.onAccent
    property real size: 20

    readonly property var paths: ({
        "arrow_back": "M19 12H5M11 6l-6 6l6 6",
        "folder": "M3.5 7a1.5 1.5 0 0 1 1.5 -1.5h4.5l2 2.5h7.5a1.5 1.5 0 0 1 1.5 1.5v8a1.5 1.5 0 0 1 -1.5 1.5h-14a1.5 1.5 0 0 1 -1.5 -1.5z",
        "new_folder": "M3.5 7a1.5 1.5 0 0 1 1.5 -1.5h4.5l2 2.5h7.5a1.5 1.5 0 0 1 1.5 1.5v8a1.5 1.5 0 0 1 -1.5 1.5h-14a1.5 1.5 0 0 1 -1.5 -1.5zM12 11v5M9.5 13.5h5",
        "store": "M4 10v9h16v-9M3 6l1.5 -2.5h15l1.5 2.5v1.5a2.5 2.5 0 0 1 -5 0a2.5 2.5 0 0 1 -4.5 0a2.5 2.5 0 0 1 -4.5 0a2.5 2.5 0 0 1 -5 0zM10 19v-5h4v5",
        "people": "M5.5 8.5a3 3 0 1 0 6 0a3 3 0 1 0 -6 0M2.5 19c0.5 -3.5 3 -5.5 6 -5.5s5.5 2 6 5.5M15 6a3 3 0 0 1 0 6M17 14c2.3 0.6 4 2.4 4.5 5",
        "add": "M12 5v14M5 12h14",
        "more_vert": "M12 5.5v0.1M12 12v0.1M12 18.5v0.1",
        "arrow_forward": "M9 6l6 6l-6 6",
        "edit": "M4 20h4l10.5 -10.5a2.1 2.1 0 0 0 -4 -4l-10.5 10.5zM13.5 6.5l4 4",
        "move": "M3.5 7a1.5 1.5 0 0 1 1.5 -1.5h4.5l2 2.5h7.5a1.5 1.5 0 0 1 1.5 1.5v8a1.5 1.5 0 0 1 -1.5 1.5h-14a1.5 1.5 0 0 1 -1.5 -1.5zM9 13.5h6M12.5 11l2.5 2.5l-2.5 2.5",
        "folder_off": "M3.5 7a1.5 1.5 0 0 1 1.5 -1.5h4.5l2 2.5h7.5a1.5 1.5 0 0 1 1.5 1.5v8a1.5 1.5 0 0 1 -1.5 1.5h-14a1.5 1.5 0 0 1 -1.5 -1.5zM3 3l18 18",
        "close": "M6.5 6.5L17.5 17.5M17.5 6.5L6.5 17.5"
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
            strokeWidth: root.name === "more_vert" ? 3 : 2
            fillColor: AppTheme.transparent
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: root.paths[root.name] || "" }
        }
    }
}
