import QtQuick

// The product's logo mark.
Rectangle {
    id: root

    property real size: 36

    width: size
    height: size
    radius: size * 0.25
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: "#3B82F6" }
        GradientStop { position: 1; color: "#8B5CF6" }
    }

    Text {
        anchors.centerIn: parent
        text: "V"
        color: "white"
        font.pixelSize: root.size * 0.55
        font.weight: Font.Black
    }
}
