import QtQuick
import Velkaro.DesignSystem

// The red pill with the pending-delivery count, the number in full.
Rectangle {
    id: root

    property int count: 0
    property real fontSize: 10

    visible: count >= 1
    height: label.implicitHeight + 2
    width: Math.max(height, label.implicitWidth + 10)
    radius: height / 2
    color: AppTheme.error

    Text {
        id: label
        objectName: "badgeText"
        anchors.centerIn: parent
        text: root.count
        color: AppTheme.onAccent
        font.pixelSize: root.fontSize
        font.weight: Font.Bold
    }
}
