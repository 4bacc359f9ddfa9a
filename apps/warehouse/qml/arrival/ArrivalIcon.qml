import QtQuick
import QtQuick.Shapes
import Velkaro.DesignSystem

// Line icons of the goods receipt screen and quick product creation, on a 24×24 grid.
Item {
    id: root

    property string name
    property color color: AppTheme.onAccent
    property real size: 24

    readonly property var paths: ({
        "box": "M4 8l8 -4l8 4v8l-8 4l-8 -4zM4 8l8 4l8 -4M12 12v8",
        "search": "M10.5 4a6.5 6.5 0 1 0 0.01 0M15.5 15.5l4.5 4.5",
        "plus": "M12 5v14M5 12h14",
        "minus": "M5 12h14",
        "sort": "M4 7h16M7 12h10M10 17h4",
        "drop_down": "M7 10l5 5l5 -5",
        "expand": "M6 15l6 -6l6 6",
        "close": "M6.5 6.5L17.5 17.5M17.5 6.5L6.5 17.5",
        "receipt": "M6 3h12v18l-2 -1.5l-2 1.5l-2 -1.5l-2 1.5l-2 -1.5l-2 1.5zM9 8h6M9 12h6M9 16h3",
        "delete": "M5 7h14M10 11v6M14 11v6M6 7l1 12a2 2 0 0 0 2 2h6a2 2 0 0 0 2 -2l1 -12M9 7v-3h6v3",
        "check": "M5 12.5l4.5 4.5l9.5 -10",
        "comment": "M4 5h16v11h-9l-5 4v-4h-2z",
        "add_box": "M5 4h14a1 1 0 0 1 1 1v14a1 1 0 0 1 -1 1h-14a1 1 0 0 1 -1 -1v-14a1 1 0 0 1 1 -1zM12 8v8M8 12h8",
        "gallery": "M5 5h14v14h-14zM5 16l4 -4l3 3l3 -3l4 4M15 8.5a1 1 0 1 0 0.01 0",
        "camera": "M4 8h3l2 -3h6l2 3h3v11h-16zM12 10a3.5 3.5 0 1 0 0.01 0",
        "crop": "M7 3v14h14M3 7h14v14",
        "edit": "M4 20h4l10.5 -10.5l-4 -4l-10.5 10.5zM13.5 6.5l4 4",
        "barcode": "M4 6v12M7 6v12M10 6v12M14 6v12M16 6v12M20 6v12",
        "refresh": "M19 12a7 7 0 1 1 -2.05 -4.95M19 4v4h-4",
        "warning": "M12 4l9 16h-18zM12 10v4.5M12 17.2v0.2",
        "ok": "M3 12a9 9 0 1 0 18 0a9 9 0 1 0 -18 0M8 12.3l2.8 2.8l5.4 -5.6",
        "error": "M3 12a9 9 0 1 0 18 0a9 9 0 1 0 -18 0M12 7.5v5.5M12 16.4v0.2",
        "info": "M3 12a9 9 0 1 0 18 0a9 9 0 1 0 -18 0M12 11v5.5M12 7.6v0.2",
        "tag": "M4 4h8l8 8l-8 8l-8 -8zM8.5 8.5a0.5 0.5 0 1 0 0.01 0",
        "price": "M12 3v18M16.5 7.5c0 -1.7 -2 -3 -4.5 -3s-4.5 1.3 -4.5 3s2 2.8 4.5 3.2s4.5 1.6 4.5 3.3s-2 3 -4.5 3s-4.5 -1.3 -4.5 -3",
        "notes": "M6 4h12v16h-12zM9 8h6M9 12h6M9 16h4",
        "delivery": "M3 7h11v9h-11zM14 10h4l3 3v3h-7M7 18.5a1.5 1.5 0 1 0 0.01 0M17 18.5a1.5 1.5 0 1 0 0.01 0",
        "swap": "M4 8h14M14 4l4 4l-4 4M20 16h-14M10 12l-4 4l4 4",
        "send": "M4 12l16 -8l-6 16l-3 -6.5zM11 13.5l9 -9.5",
        "arrow_in": "M20 12h-14M11 7l-5 5l5 5M4 5v14",
        "arrow_out": "M4 12h14M13 7l5 5l-5 5M20 5v14",
        "undo": "M9 14l-5 -5l5 -5M4 9h10a6 6 0 0 1 0 12h-3",
        "tray": "M4 13l2.5 -8h11l2.5 8v6h-16zM4 13h5l1 2h4l1 -2h5"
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
