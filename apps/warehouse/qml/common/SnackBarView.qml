import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem

// The look of one floating message: a rounded box in the message colour (already at 95 %
// opacity), a white icon and white wrapping text.
Item {
    id: view

    property string message
    property string icon
    property color color

    implicitHeight: content.implicitHeight + 24

    VXGlow {
        x: 0
        y: 4
        width: view.width
        height: view.height
        glowRadius: 5
        spread: 0
        cornerRadius: 16 + glowRadius
        color: AppTheme.shadow
    }

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: view.color
    }

    Row {
        id: content
        x: 16
        y: 12
        width: view.width - 32
        spacing: 12

        VXIcon {
            objectName: "snackBarIcon"
            name: view.icon
            size: 24
            color: AppTheme.onAccent
            anchors.verticalCenter: parent.verticalCenter
        }
        Label {
            objectName: "snackBarText"
            width: content.width - 24 - content.spacing
            anchors.verticalCenter: parent.verticalCenter
            text: view.message
            color: AppTheme.onAccent
            wrapMode: Text.Wrap
            font.pixelSize: 14
            font.weight: Font.DemiBold
            font.letterSpacing: 0.2
        }
    }
}
