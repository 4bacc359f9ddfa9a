import QtQuick
import QtQuick.Shapes
import Velkaro.DesignSystem

// The sign-in screen's line icons on a 24×24 grid, tinted with `color`.
Item {
    id: root

    property string name
    property color color: AppTheme.onAccent
    property real size: 20

    readonly property var paths: ({
        "shield": "M12 3l7 3v5c0 4.5 -3 8.3 -7 10c-4 -1.7 -7 -5.5 -7 -10v-5zM9 12l2 2l4 -4",
        "badge": "M6 4h12a2 2 0 0 1 2 2v12a2 2 0 0 1 -2 2h-12a2 2 0 0 1 -2 -2v-12a2 2 0 0 1 2 -2z"
                 + "M9 10a3 3 0 1 0 6 0a3 3 0 1 0 -6 0M8 17c1 -2 7 -2 8 0",
        "person": "M8 8a4 4 0 1 0 8 0a4 4 0 1 0 -8 0M4.5 20c1.5 -4 13.5 -4 15 0",
        "pin": "M4 8h16v8h-16zM8 12v0.1M12 12v0.1M16 12v0.1",
        "lock": "M6 11h12v9h-12zM8.5 11v-3a3.5 3.5 0 0 1 7 0v3",
        "eye": "M2.5 12c2.5 -4.5 6 -6.5 9.5 -6.5s7 2 9.5 6.5c-2.5 4.5 -6 6.5 -9.5 6.5s-7 -2 -9.5 -6.5z"
               + "M9.5 12a2.5 2.5 0 1 0 5 0a2.5 2.5 0 1 0 -5 0",
        "eye_off": "M2.5 12c2.5 -4.5 6 -6.5 9.5 -6.5s7 2 9.5 6.5c-2.5 4.5 -6 6.5 -9.5 6.5s-7 -2 -9.5 -6.5z"
                   + "M4 4l16 16",
        "error": "M3 12a9 9 0 1 0 18 0a9 9 0 1 0 -18 0M12 7.5v5.5M12 16.4v0.2",
        "fingerprint": "M7 18c1 -2 1.5 -4 1.5 -6a3.5 3.5 0 0 1 7 0c0 3 -0.5 5.5 -1.5 8"
                       + "M12 12c0 3 -0.5 5.5 -2 8M5 15c0.5 -1 0.5 -2 0.5 -3a6.5 6.5 0 0 1 13 0c0 1.5 -0.2 3 -0.5 4.5"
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
