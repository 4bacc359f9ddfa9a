import QtQuick
import QtQuick.Shapes
import Velkaro.DesignSystem

// The staff screen's line icons on a 24×24 grid, by their Material names, tinted with `color`.
Item {
    id: root

    property string name
    property color color: AppTheme.current.onSurface
    property real size: 20

    readonly property var paths: ({
        "people": "M6 9a3 3 0 1 0 6 0a3 3 0 1 0 -6 0M3 19a6 6 0 0 1 12 0M15.5 6.5a2.5 2.5 0 1 1 0 5M17.5 14a5 5 0 0 1 3.5 5",
        "person": "M8 8a4 4 0 1 0 8 0a4 4 0 1 0 -8 0M4 21a8 8 0 0 1 16 0",
        "person_add": "M5 8a4 4 0 1 0 8 0a4 4 0 1 0 -8 0M1.5 21a7.5 7.5 0 0 1 15 0M19 8v6M16 11h6",
        "search": "M4 11a7 7 0 1 0 14 0a7 7 0 1 0 -14 0M16 16l4.5 4.5",
        "lock": "M6 11h12v9h-12zM8.5 11v-3a3.5 3.5 0 0 1 7 0v3",
        "lock_open": "M6 11h12v9h-12zM8.5 11v-3a3.5 3.5 0 0 1 6.8 -1.2",
        "warehouse": "M3 20v-11l9 -5l9 5v11M7 20v-7h10v7M7 16.5h10",
        "chevron_right": "M9 6l6 6l-6 6",
        "key": "M3 12a4 4 0 1 0 8 0a4 4 0 1 0 -8 0M11 12h10M17 12v3M20 12v2",
        "refresh": "M20 11a8 8 0 1 0 -2.3 5.7M20 5v6h-6",
        "content_copy": "M9 9h11v11h-11zM5 15h-1v-11h11v1",
        "visibility": "M2 12c2.5 -4 6 -6 10 -6s7.5 2 10 6c-2.5 4 -6 6 -10 6s-7.5 -2 -10 -6zM9 12a3 3 0 1 0 6 0a3 3 0 1 0 -6 0",
        "visibility_off": "M2 12c2.5 -4 6 -6 10 -6s7.5 2 10 6c-2.5 4 -6 6 -10 6s-7.5 -2 -10 -6zM9 12a3 3 0 1 0 6 0a3 3 0 1 0 -6 0M4 4l16 16",
        "phone": "M5 4h4l2 5l-2.5 1.5a11 11 0 0 0 5 5l1.5 -2.5l5 2v4a2 2 0 0 1 -2 2a16 16 0 0 1 -15 -15a2 2 0 0 1 2 -2",
        "admin_panel_settings": "M12 3l7 3v5c0 4.5 -3 8 -7 10c-4 -2 -7 -5.5 -7 -10v-5zM10 11a2 2 0 1 0 4 0a2 2 0 1 0 -4 0M8.5 17a3.5 3.5 0 0 1 7 0",
        "payments": "M3 6h18v12h-18zM9 12a3 3 0 1 0 6 0a3 3 0 1 0 -6 0M6 9v0.01M18 15v0.01",
        "badge": "M4 7h16v13h-16zM10 4h4v5h-4zM7 14a2 2 0 1 0 4 0a2 2 0 1 0 -4 0M14 13h3M14 16h3",
        "toggle_on": "M7 7h10a5 5 0 0 1 0 10h-10a5 5 0 0 1 0 -10zM14 12a3 3 0 1 0 6 0a3 3 0 1 0 -6 0",
        "edit": "M4 20h4l10.5 -10.5a2.8 2.8 0 0 0 -4 -4l-10.5 10.5v4M13.5 6.5l4 4",
        "close": "M6 6l12 12M18 6l-12 12",
        "add": "M12 5v14M5 12h14",
        "receipt": "M6 3h12v18l-3 -2l-3 2l-3 -2l-3 2zM9 8h6M9 12h6M9 16h3",
        "wallet": "M4 7h15a1 1 0 0 1 1 1v11a1 1 0 0 1 -1 1h-14a1 1 0 0 1 -1 -1v-12a2 2 0 0 1 2 -2h11v3M16 13.5h4",
        "star": "M12 3.5l2.6 5.3l5.9 0.9l-4.2 4.1l1 5.8l-5.3 -2.8l-5.3 2.8l1 -5.8l-4.2 -4.1l5.9 -0.9z",
        "inventory": "M3 7l9 -4l9 4v10l-9 4l-9 -4zM3 7l9 4l9 -4M12 11v10",
        "delete": "M4 7h16M9 7v-3h6v3M6 7l1 13h10l1 -13M10 11v6M14 11v6",
        "calendar": "M4 6h16v14h-16zM4 10h16M8 3v4M16 3v4",
        "shield": "M12 3l7 3v5c0 4.5 -3 8 -7 10c-4 -2 -7 -5.5 -7 -10v-5z"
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
