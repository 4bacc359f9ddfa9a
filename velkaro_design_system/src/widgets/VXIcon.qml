import QtQuick
import QtQuick.Shapes

// A line icon drawn on a 24×24 grid with rounded strokes, tinted with `color`.
Item {
    id: root

    property string name
    property color color: "white"
    property real size: 24

    readonly property var paths: ({
        "error_outline": "M3 12a9 9 0 1 0 18 0a9 9 0 1 0 -18 0M12 7.5v5.5M12 16.4v0.2",
        "check_circle": "M3 12a9 9 0 1 0 18 0a9 9 0 1 0 -18 0M8 12.3l2.8 2.8l5.4 -5.6",
        "image": "M6 4h12a2 2 0 0 1 2 2v12a2 2 0 0 1 -2 2h-12a2 2 0 0 1 -2 -2v-12a2 2 0 0 1 2 -2z"
                 + "M4.5 17.5l4.5 -5l3.5 3.5l2.5 -2.5l4.5 4.5M15 8a1.3 1.3 0 1 0 0.01 0",
        "close": "M6.5 6.5L17.5 17.5M17.5 6.5L6.5 17.5",
        "arrow_forward": "M5 12h14M13 6l6 6l-6 6",
        "chevron_left": "M15 6l-6 6l6 6",
        "chevron_right": "M9 6l6 6l-6 6",
        "download": "M12 4v11M7 10l5 5l5 -5M5 20h14",
        "calendar": "M6 5h12a2 2 0 0 1 2 2v11a2 2 0 0 1 -2 2h-12a2 2 0 0 1 -2 -2v-11a2 2 0 0 1 2 -2zM4 10h16M8 3v4M16 3v4",
        // The write-off reasons.
        "broken_image": "M6 4h12a2 2 0 0 1 2 2v12a2 2 0 0 1 -2 2h-12a2 2 0 0 1 -2 -2v-12a2 2 0 0 1 2 -2zM4 13l4 -3l3 3l2 -4l3 3l4 -2",
        "event_busy": "M6 5h12a2 2 0 0 1 2 2v11a2 2 0 0 1 -2 2h-12a2 2 0 0 1 -2 -2v-11a2 2 0 0 1 2 -2zM4 10h16M8 3v4M16 3v4"
                      + "M9.5 12.5l5 5M14.5 12.5l-5 5",
        "spoilage": "M12 3c-4 5 -6 8 -6 11a6 6 0 0 0 12 0c0 -3 -2 -6 -6 -11zM10 14.5a0.8 0.8 0 1 0 0.01 0M14 16.5a0.8 0.8 0 1 0 0.01 0",
        "search_off": "M10.5 4a6.5 6.5 0 1 0 0.01 0M15.5 15.5l4.5 4.5M8 8.5l5 5M13 8.5l-5 5",
        "more_horiz": "M6 12a1 1 0 1 0 0.01 0M12 12a1 1 0 1 0 0.01 0M18 12a1 1 0 1 0 0.01 0"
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
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: root.paths[root.name] || "" }
        }
    }
}
