import QtQuick
import Velkaro.DesignSystem

// The product's logo mark.
Rectangle {
    id: root

    property real size: 36

    width: size
    height: size
    radius: size * 0.25
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: AppTheme.buttonGradientStart }
        GradientStop { position: 1; color: AppTheme.buttonGradientEnd }
    }

    Text {
        anchors.centerIn: parent
        text: "V"
        color: AppTheme.onAccent
        font.pixelSize: root.size * 0.55
        font.weight: Font.Black
    }
}
