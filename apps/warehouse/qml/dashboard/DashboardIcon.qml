import QtQuick
import QtQuick.Shapes
import Velkaro.DesignSystem

// The dashboard's line icons on a 24×24 grid, by their Material names, tinted with `color`.
Item {
    id: root

    property string name
    property color color: AppTheme.current.onSurface
    property real size: 20

    readonly property var paths: ({
        "refresh": "M20 11a8 8 0 1 0 -2.3 5.7M20 4v7h-7",
        "point_of_sale": "M5 10h14v10h-14zM8 10v-6h8v6M8 14h2M12 14h2M8 17h2M12 17h2M16 14v3",
        "download": "M12 4v11M7 10l5 5l5 -5M5 20h14",
        "shopping_cart": "M3 4h2.5l2.2 10.5h10.3l2 -7.5h-13.3M9 19a1.3 1.3 0 1 0 0.1 0M17 19a1.3 1.3 0 1 0 0.1 0",
        "delete_sweep": "M3 8h10M5 8l1 11h6l1 -11M7 8v-2h4v2M15 10h6M15 14h5M15 18h4",
        "swap_horiz": "M4 8h15M15 4l4 4l-4 4M20 16h-15M9 12l-4 4l4 4",
        "checklist": "M10 6h10M10 12h10M10 18h10M3.5 6l1.5 1.5l2.5 -2.5M3.5 12l1.5 1.5l2.5 -2.5"
                     + "M3.5 18l1.5 1.5l2.5 -2.5",
        "account_balance": "M3 10l9 -6l9 6zM5 10v8M9.5 10v8M14.5 10v8M19 10v8M3 20h18",
        "account_balance_wallet": "M4 6h14a2 2 0 0 1 2 2v10a2 2 0 0 1 -2 2h-14zM4 6a2 2 0 0 1 2 -2h10M14 11h6v4h-6z",
        "trending_down": "M3 7l6 6l4 -4l8 8M21 11v6h-6",
        "shopping_bag": "M5 8h14l-1 12h-12zM9 8v-1a3 3 0 0 1 6 0v1",
        "receipt": "M6 3h12v18l-2 -1.5l-2 1.5l-2 -1.5l-2 1.5l-2 -1.5l-2 1.5zM9 8h6M9 12h6M9 16h4",
        "warning": "M12 4l9 16h-18zM12 10v4M12 17v0.2",
        "expand_more": "M6 9l6 6l6 -6",
        "expand_less": "M6 15l6 -6l6 6",
        "remove_circle": "M3 12a9 9 0 1 0 18 0a9 9 0 1 0 -18 0M8 12h8",
        "dashboard_customize": "M4 4h7v7h-7zM13 4h7v7h-7zM4 13h7v7h-7zM16.5 13v7M13 16.5h7",
        "inventory": "M3 7l9 -4l9 4v10l-9 4l-9 -4zM3 7l9 4l9 -4M12 11v10",
        "bolt": "M13 2l-8 12h6l-1 8l8 -12h-6z",
        "close": "M6 6l12 12M18 6l-12 12",
        "show_chart": "M3 17l6 -6l4 4l8 -8M3 21h18",
        "design_services": "M14.5 4.5l5 5l-10 10h-5v-5zM12 7l5 5",
        "person": "M8 8a4 4 0 1 0 8 0a4 4 0 1 0 -8 0M4 20a8 6 0 0 1 16 0",
        "arrow_upward": "M12 19v-14M6 11l6 -6l6 6",
        "arrow_downward": "M12 5v14M6 13l6 6l6 -6"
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
