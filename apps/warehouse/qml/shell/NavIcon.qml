import QtQuick
import QtQuick.Shapes
import Velkaro.DesignSystem

// The navigation's line icons on a 24×24 grid, by their Material names, tinted with `color`.
Item {
    id: root

    property string name
    property color color: AppTheme.current.onSurface
    property real size: 20

    readonly property var paths: ({
        "analytics": "M5 4h14a1 1 0 0 1 1 1v14a1 1 0 0 1 -1 1h-14a1 1 0 0 1 -1 -1v-14a1 1 0 0 1 1 -1zM8 16v-3M12 16v-8M16 16v-5",
        "point_of_sale": "M6 3h12v6h-12zM4 13h16v8h-16zM8 6h8M7 16h2M11 16h2M15 16h2M7 19h10",
        "download": "M12 4v11M7 10l5 5l5 -5M5 20h14",
        "swap_horiz": "M4 8h14M14 4l4 4l-4 4M20 16h-14M10 12l-4 4l4 4",
        "fact_check": "M4 5h16v14h-16zM7 10h4M7 14h4M14 12l1.5 1.5l3 -3",
        "delete_sweep": "M3 6h8M5 6v12a1 1 0 0 0 1 1h4a1 1 0 0 0 1 -1v-12M6.5 4h3M14 8h7M14 12h5M14 16h3",
        "inventory_2": "M3 4h18v4h-18zM5 8v12h14v-12M10 12h4",
        "build_circle": "M3 12a9 9 0 1 0 18 0a9 9 0 1 0 -18 0M9 9l6 6M14.5 7.5a2.2 2.2 0 0 0 2 2M7.5 14.5a2.2 2.2 0 0 1 2 2",
        "people": "M6 9a3 3 0 1 0 6 0a3 3 0 1 0 -6 0M3 19a6 6 0 0 1 12 0M15.5 6.5a2.5 2.5 0 1 1 0 5M17.5 14a5 5 0 0 1 3.5 5",
        "badge": "M4 7h16v13h-16zM10 4h4v5h-4zM7 14a2 2 0 1 0 4 0a2 2 0 1 0 -4 0M14 13h3M14 16h3",
        "assessment": "M5 4h14v16h-14zM9 16v-4M12 16v-7M15 16v-2",
        "delivery_dining": "M3 15a2.5 2.5 0 1 0 5 0a2.5 2.5 0 1 0 -5 0M16 15a2.5 2.5 0 1 0 5 0a2.5 2.5 0 1 0 -5 0M8 15h8l-2 -6h-3M14 9h3l2 6M4 8h5",
        "tune": "M4 6h9M17 6h3M4 12h3M11 12h9M4 18h11M19 18h1M15 4v4M9 10v4M17 16v4",
        "restaurant": "M7 3v18M4 3v5a3 3 0 0 0 6 0v-5M17 21v-18c-2 1 -3 4 -3 8h3",
        "restaurant_menu": "M4 4h12v16h-12zM7 8h6M7 12h6M7 16h4M19 4v16",
        "receipt_long": "M6 3h12v18l-2 -1.5l-2 1.5l-2 -1.5l-2 1.5l-2 -1.5l-2 1.5zM9 8h6M9 12h6M9 16h3",
        "local_offer": "M3 12v-8h8l10 10l-8 8zM7.5 7.5h0.01",
        "qr_code_2": "M4 4h6v6h-6zM14 4h6v6h-6zM4 14h6v6h-6zM14 14h2v2h-2zM18 18h2v2h-2zM14 18h2M18 14h2",
        "qr_code_scanner": "M4 8v-4h4M16 4h4v4M20 16v4h-4M8 20h-4v-4M4 12h16",
        "settings": "M9 12a3 3 0 1 0 6 0a3 3 0 1 0 -6 0M12 3v2.5M12 18.5v2.5M3 12h2.5M18.5 12h2.5M5.6 5.6l1.8 1.8M16.6 16.6l1.8 1.8M5.6 18.4l1.8 -1.8M16.6 7.4l1.8 -1.8",
        "help_outline": "M3 12a9 9 0 1 0 18 0a9 9 0 1 0 -18 0M9.5 9.5a2.5 2.5 0 1 1 3.5 2.3c-0.7 0.3 -1 0.9 -1 1.7M12 16.8v0.2",
        "logout": "M14 4h5v16h-5M10 8l-4 4l4 4M6 12h10",
        "menu": "M4 7h16M4 12h16M4 17h16",
        "chevron_left": "M15 6l-6 6l6 6",
        "chevron_right": "M9 6l6 6l-6 6",
        "person": "M8 8a4 4 0 1 0 8 0a4 4 0 1 0 -8 0M4 21a8 8 0 0 1 16 0",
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
            strokeWidth: 1.8
            fillColor: AppTheme.transparent
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: root.paths[root.name] || "" }
        }
    }
}
