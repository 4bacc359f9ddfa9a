import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem

// The head of the goods receipt's dialogs: the icon on the button gradient, the title with a line
// under it, and the close button.
Row {
    id: header

    property string icon
    property string title
    property string subtitle
    property bool subtitleShown: true
    property string closeObjectName
    property bool closeEnabled: true

    signal closeClicked()

    spacing: 12
    Rectangle {
        width: 40; height: 40; radius: 10
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: AppTheme.buttonGradientStart }
            GradientStop { position: 1; color: AppTheme.buttonGradientEnd }
        }
        VXIcon { anchors.centerIn: parent; name: header.icon; color: AppTheme.onAccent; size: 22 }
    }
    Column {
        width: header.width - 40 - 40 - 24
        anchors.verticalCenter: parent.verticalCenter
        Label { text: header.title; font.pixelSize: 17; font.weight: Font.DemiBold
                color: AppTheme.current.onSurface }
        Label { visible: header.subtitleShown; width: parent.width; elide: Text.ElideRight
                text: header.subtitle; font.pixelSize: 12
                color: AppTheme.current.mutedText }
    }
    ToolButton {
        objectName: header.closeObjectName
        width: 40; height: 40
        enabled: header.closeEnabled
        onClicked: header.closeClicked()
        VXIcon { anchors.centerIn: parent; name: "close"; size: 20; color: AppTheme.current.onSurface }
    }
}
