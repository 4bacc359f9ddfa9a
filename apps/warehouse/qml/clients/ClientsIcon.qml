import QtQuick
import QtQuick.Shapes
import Velkaro.DesignSystem

// The client book's line icons on a 24×24 grid, by their Material names, tinted with `color`.
Item {
    id: root

    property string name
    property color color: AppTheme.current.onSurface
    property real size: 20

    readonly property var paths: ({
        "people": "M6 9a3 3 0 1 0 6 0a3 3 0 1 0 -6 0M3 19a6 6 0 0 1 12 0M15.5 6.5a2.5 2.5 0 1 1 0 5M17.5 14a5 5 0 0 1 3.5 5",
        "person_add": "M5 8a4 4 0 1 0 8 0a4 4 0 1 0 -8 0M1.5 21a7.5 7.5 0 0 1 15 0M19 8v6M16 11h6",
        "search": "M4 11a7 7 0 1 0 14 0a7 7 0 1 0 -14 0M16 16l4.5 4.5",
        "phone": "M5 4h4l2 5l-2.5 1.5a11 11 0 0 0 5 5l1.5 -2.5l5 2v4a2 2 0 0 1 -2 2a16 16 0 0 1 -15 -15a2 2 0 0 1 2 -2",
        "email": "M3 6h18v12h-18zM3 7l9 6l9 -6",
        "history": "M4 12a8 8 0 1 0 2.3 -5.7M4 4v4h4M12 8v4l3 2",
        "edit": "M4 20h4l10.5 -10.5a2.8 2.8 0 0 0 -4 -4l-10.5 10.5zM13.5 6.5l4 4",
        "close": "M6 6l12 12M18 6l-12 12",
        "expand": "M6 9l6 6l6 -6"
    })

    implicitWidth: size
    implicitHeight: size

    Shape {
        width: 24
        height: 24
        scale: root.size / 24
        transformOrigin: Item.TopLeft
        layer.enabled: true
        // Drawn at the shown size, not at the 24-pixel grid, so large icons stay sharp.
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
