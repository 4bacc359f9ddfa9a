import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem

// The root view. Screens replace the placeholder as they are built.
Rectangle {
    id: root
    objectName: "rootView"
    color: AppTheme.background

    Label {
        objectName: "placeholderTitle"
        anchors.centerIn: parent
        text: "Velkaro Склад"
        color: AppTheme.foreground
        font.pixelSize: 28
    }
}
