import QtQuick
import Velkaro.DesignSystem

// An item's icon, or its image mark where the item has one.
Item {
    id: root

    property string icon
    property string image
    property color color: AppTheme.current.onSurface
    property real size: 20

    implicitWidth: size
    implicitHeight: size

    VXIcon {
        anchors.centerIn: parent
        visible: root.image === ""
        name: root.icon
        color: root.color
        size: root.size
    }

    // The storefront's mark.
    Rectangle {
        anchors.fill: parent
        visible: root.image === "trivo_logo"
        radius: 5
        gradient: Gradient {
            GradientStop { position: 0; color: AppTheme.storefrontMarkStart }
            GradientStop { position: 1; color: AppTheme.error }
        }
        Text {
            anchors.centerIn: parent
            text: "T"
            color: AppTheme.onAccent
            font.pixelSize: root.size * 0.62
            font.weight: Font.Bold
        }
    }
}
