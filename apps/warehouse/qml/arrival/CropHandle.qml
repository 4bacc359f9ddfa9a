import QtQuick
import Velkaro.DesignSystem

// One corner handle of the crop square: reports drags in view pixels with the square it started from.
Rectangle {
    id: handle
    property int cx
    property int cy
    property var startRect
    property var cropRect
    signal dragged(real dx, real dy, var from)

    width: 32
    height: 32
    radius: 16
    border.color: AppTheme.onAccent
    border.width: 2

    MouseArea {
        id: area
        anchors.fill: parent
        property point start
        onPressed: (m) => { area.start = area.mapToItem(null, m.x, m.y); handle.startRect = handle.cropRect }
        onPositionChanged: (m) => {
            const p = area.mapToItem(null, m.x, m.y)
            handle.dragged(p.x - area.start.x, p.y - area.start.y, handle.startRect)
        }
    }
}
