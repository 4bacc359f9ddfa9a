import QtQuick
import QtQuick.Shapes
import Velkaro.DesignSystem

// Line icons of the product screen and the edit sheet, on a 24×24 grid with rounded strokes.
Item {
    id: root

    property string name
    property color color: AppTheme.onAccent
    property real size: 24

    readonly property var paths: ({
        "box": "M4 8l8 -4l8 4v8l-8 4l-8 -4zM4 8l8 4l8 -4M12 12v8",
        "empty_box": "M4 9l8 -4l8 4v8l-8 4l-8 -4zM4 9l8 4l8 -4M12 13v8M9 2.5l-1.5 -1.5M15 2.5l1.5 -1.5M12 2v-1.5",
        "search": "M10.5 4a6.5 6.5 0 1 0 0.01 0M15.5 15.5l4.5 4.5",
        "barcode": "M4 6v12M7 6v12M10 6v12M14 6v12M16 6v12M20 6v12",
        "flame": "M12 21c-3.5 0 -6 -2.5 -6 -6c0 -3.5 3 -5.5 4 -9c2.5 2 3.5 4 3.5 6c1 -0.5 1.8 -1.5 2 -2.5c1.5 1.5 2.5 3.5 2.5 5.5c0 3.5 -2.5 6 -6 6z",
        "arrow_up": "M12 19v-14M6 11l6 -6l6 6",
        "arrow_down": "M12 5v14M6 13l6 6l6 -6",
        "edit": "M4 20h4l10.5 -10.5l-4 -4l-10.5 10.5zM13.5 6.5l4 4",
        "delete": "M5 7h14M10 11v6M14 11v6M6 7l1 12a2 2 0 0 0 2 2h6a2 2 0 0 0 2 -2l1 -12M9 7v-3h6v3",
        "close": "M6.5 6.5L17.5 17.5M17.5 6.5L6.5 17.5",
        "add_photo": "M4 8h3l2 -3h6l2 3h3v11h-16zM12 10.5a3 3 0 1 0 0.01 0M19 2v4M17 4h4",
        "camera": "M4 8h3l2 -3h6l2 3h3v11h-16zM12 10a3.5 3.5 0 1 0 0.01 0",
        "gallery": "M5 5h14v14h-14zM5 16l4 -4l3 3l3 -3l4 4M15 8.5a1 1 0 1 0 0.01 0",
        "save": "M5 4h11l3 3v13h-14zM8 4v5h7v-5M8 20v-6h8v6",
        "tune": "M4 7h10M18 7h2M4 17h4M12 17h8M16 5v4M10 15v4"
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
