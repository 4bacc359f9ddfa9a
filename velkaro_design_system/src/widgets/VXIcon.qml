pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Velkaro.DesignSystem
import "icon_paths.js" as IconPaths

// A line icon of the one table (icon_paths.js, by Material name), drawn on a 24×24 grid with
// rounded strokes at the shown size, tinted with `color`; `filled` paints the shape instead.
Item {
    id: root

    property string name
    property color color: AppTheme.onAccent
    property real size: 24
    property real strokeWidth: 2  // in grid units, so it grows with the icon
    property bool filled: false

    implicitWidth: size
    implicitHeight: size

    VXShapeHost {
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
                strokeColor: root.filled ? AppTheme.transparent : root.color
                strokeWidth: root.filled ? 0 : root.strokeWidth
                fillColor: root.filled ? root.color : AppTheme.transparent
                capStyle: ShapePath.RoundCap
                joinStyle: ShapePath.RoundJoin
                PathSvg { path: IconPaths.paths[root.name] || "" }
            }
        }
    }
}
