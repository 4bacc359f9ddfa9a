import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem

// Shown in place of the camera preview when the camera cannot be used.
Item {
    id: root

    property string message
    property string backText
    signal backClicked

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 16

        VXIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "camera"
            size: 64
            color: AppTheme.onCameraMuted
        }
        Label {
            objectName: "scannerErrorMessage"
            Layout.fillWidth: true
            text: root.message
            color: AppTheme.onAccent
            font.pixelSize: 16
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Button {
            id: backButton
            objectName: "scannerErrorBackButton"
            Layout.alignment: Qt.AlignHCenter
            leftPadding: 20
            rightPadding: 20
            background: Rectangle {
                implicitHeight: 44
                radius: 12
                color: backButton.down ? AppTheme.primaryPressed : AppTheme.primary
            }
            contentItem: Row {
                spacing: 8
                VXIcon { name: "arrow_back"; size: 18; anchors.verticalCenter: parent.verticalCenter }
                Label {
                    text: root.backText
                    color: AppTheme.onAccent
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            onClicked: root.backClicked()
        }
    }
}
