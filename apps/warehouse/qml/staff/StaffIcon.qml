import QtQuick
import QtQuick.Shapes
import Velkaro.DesignSystem

// The staff dialog's line icons on a 24×24 grid, by their Material names, tinted with `color`.
Item {
    id: root

    property string name
    property color color: AppTheme.current.onSurface
    property real size: 20

    readonly property var paths: ({
        "people": "M6 9a3 3 0 1 0 6 0a3 3 0 1 0 -6 0M3 19a6 6 0 0 1 12 0M15.5 6.5a2.5 2.5 0 1 1 0 5M17.5 14a5 5 0 0 1 3.5 5",
        "admin_panel_settings": "M12 3l7 3v5c0 4.5 -3 8 -7 10c-4 -2 -7 -5.5 -7 -10v-5zM10 11a2 2 0 1 0 4 0a2 2 0 1 0 -4 0M8.5 17a3.5 3.5 0 0 1 7 0",
        "shield": "M12 3l7 3v5c0 4.5 -3 8 -7 10c-4 -2 -7 -5.5 -7 -10v-5z",
        "add_moderator": "M12 3l7 3v5c0 4.5 -3 8 -7 10c-4 -2 -7 -5.5 -7 -10v-5zM12 8.5v6M9 11.5h6",
        "person": "M8 8a4 4 0 1 0 8 0a4 4 0 1 0 -8 0M4 21a8 8 0 0 1 16 0",
        "person_add": "M5 8a4 4 0 1 0 8 0a4 4 0 1 0 -8 0M1.5 21a7.5 7.5 0 0 1 15 0M19 8v6M16 11h6",
        "edit": "M4 20h4l10.5 -10.5a2.1 2.1 0 0 0 -4 -4l-10.5 10.5zM13.5 6.5l4 4",
        "close": "M6.5 6.5L17.5 17.5M17.5 6.5L6.5 17.5",
        "key": "M3 12a4 4 0 1 0 8 0a4 4 0 1 0 -8 0M11 12h10M17 12v3M20 12v2",
        "refresh": "M20 11a8 8 0 1 0 -2.3 5.7M20 5v6h-6",
        "content_copy": "M9 9h11v11h-11zM5 15h-1v-11h11v1",
        "file_download": "M12 4v11M7 10l5 5l5 -5M5 20h14",
        "pin": "M3 7h18v10h-18zM7 12h0.01M10.5 12h0.01M14 12h0.01M17.5 12h0.01",
        "casino": "M5 4h14a1 1 0 0 1 1 1v14a1 1 0 0 1 -1 1h-14a1 1 0 0 1 -1 -1v-14a1 1 0 0 1 1 -1zM8.5 8.5h0.01M15.5 8.5h0.01M12 12h0.01M8.5 15.5h0.01M15.5 15.5h0.01",
        "delete": "M4 7h16M10 11v6M14 11v6M5 7l1 13h12l1 -13M9 7v-3h6v3",
        "analytics": "M5 4h14a1 1 0 0 1 1 1v14a1 1 0 0 1 -1 1h-14a1 1 0 0 1 -1 -1v-14a1 1 0 0 1 1 -1zM8 16v-3M12 16v-8M16 16v-5",
        "shopping_cart": "M3 4h2.5l2.5 11h10l2 -8h-13.5M9 20a1 1 0 1 0 0.01 0M17 20a1 1 0 1 0 0.01 0",
        "download": "M12 4v11M7 10l5 5l5 -5M5 20h14",
        "swap_horiz": "M4 8h14M14 4l4 4l-4 4M20 16h-14M10 12l-4 4l4 4",
        "fact_check": "M4 5h16v14h-16zM7 10h4M7 14h4M14 12l1.5 1.5l3 -3",
        "delete_sweep": "M3 6h8M5 6v12a1 1 0 0 0 1 1h4a1 1 0 0 0 1 -1v-12M6.5 4h3M14 8h7M14 12h5M14 16h3",
        "inventory_2": "M3 4h18v4h-18zM5 8v12h14v-12M10 12h4",
        "build": "M14.5 5.5a4 4 0 0 0 5 5l-9 9a2.1 2.1 0 0 1 -3 -3l9 -9a4 4 0 0 0 -2 -2z",
        "badge": "M4 7h16v13h-16zM10 4h4v5h-4zM7 14a2 2 0 1 0 4 0a2 2 0 1 0 -4 0M14 13h3M14 16h3",
        "assessment": "M5 4h14v16h-14zM9 16v-4M12 16v-7M15 16v-2",
        "settings": "M9 12a3 3 0 1 0 6 0a3 3 0 1 0 -6 0M12 3v2.5M12 18.5v2.5M3 12h2.5M18.5 12h2.5M5.6 5.6l1.8 1.8M16.6 16.6l1.8 1.8M5.6 18.4l1.8 -1.8M16.6 7.4l1.8 -1.8",
        "delivery_dining": "M3 15a2.5 2.5 0 1 0 5 0a2.5 2.5 0 1 0 -5 0M16 15a2.5 2.5 0 1 0 5 0a2.5 2.5 0 1 0 -5 0M8 15h8l-2 -6h-3M14 9h3l2 6M4 8h5",
        "tune": "M4 6h9M17 6h3M4 12h3M11 12h9M4 18h11M19 18h1M15 4v4M9 10v4M17 16v4",
        "storefront": "M4 9l1.5 -5h13l1.5 5M4 9a2.7 2.7 0 0 0 5.3 0a2.7 2.7 0 0 0 5.4 0a2.7 2.7 0 0 0 5.3 0M5 11v9h14v-9M10 20v-5h4v5",
        "check": "M5 12.5l4.5 4.5l9.5 -10"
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
            strokeWidth: 1.8
            fillColor: AppTheme.transparent
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: root.paths[root.name] || "" }
        }
    }
}
