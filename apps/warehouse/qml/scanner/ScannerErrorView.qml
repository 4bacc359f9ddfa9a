import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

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

        ScannerIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "camera"
            size: 64
            color: Qt.rgba(1, 1, 1, 0.54)
        }
        Label {
            objectName: "scannerErrorMessage"
            Layout.fillWidth: true
            text: root.message
            color: "white"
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
                color: backButton.down ? "#4338CA" : "#4F46E5"
            }
            contentItem: Row {
                spacing: 8
                ScannerIcon { name: "arrow_back"; size: 18; anchors.verticalCenter: parent.verticalCenter }
                Label {
                    text: root.backText
                    color: "white"
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            onClicked: root.backClicked()
        }
    }
}
