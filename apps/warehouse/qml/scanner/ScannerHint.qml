import QtQuick
import QtQuick.Controls

// The pill at the bottom of the scanner page that tells the user what to do.
Rectangle {
    id: root

    property string text

    implicitWidth: hint.implicitWidth + 32
    implicitHeight: hint.implicitHeight + 16
    radius: 20
    color: Qt.rgba(0, 0, 0, 0.6)

    Label {
        id: hint
        objectName: "scannerHint"
        anchors.centerIn: parent
        text: root.text
        color: Qt.rgba(1, 1, 1, 0.7)
        font.pixelSize: 14
        font.weight: Font.Medium
    }
}
