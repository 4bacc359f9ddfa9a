import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem

// A zone count on a small pill tinted with its colour.
Rectangle {
    id: root

    required property int count
    required property color tint

    implicitWidth: Math.max(24, number.implicitWidth + 12)
    implicitHeight: 20
    radius: 10
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.15)

    Label {
        id: number
        anchors.centerIn: parent
        text: root.count
        font.family: AppTypography.labelSmall.font.family
        font.pixelSize: 11
        font.bold: true
        color: root.tint
    }
}
