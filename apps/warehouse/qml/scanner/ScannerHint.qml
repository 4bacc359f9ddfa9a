import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem

// The pill at the bottom of the scanner page that tells the user what to do.
Rectangle {
    id: root

    property string text

    implicitWidth: hint.implicitWidth + 32
    implicitHeight: hint.implicitHeight + 16
    radius: 20
    color: AppTheme.scrimStrong

    Label {
        id: hint
        objectName: "scannerHint"
        anchors.centerIn: parent
        text: root.text
        color: AppTheme.onCameraHint
        font.pixelSize: 14
        font.weight: Font.Medium
    }
}
