import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem

// A compact action of narrow windows: an outlined rounded box with an icon and a label in one colour.
Rectangle {
    id: root

    property string label
    property string iconName
    property color tint: AppTheme.primaryText

    signal tapped()

    implicitWidth: row.implicitWidth + 24
    implicitHeight: 36
    radius: 10
    color: area.containsMouse ? Qt.rgba(tint.r, tint.g, tint.b, 0.08) : AppTheme.transparent
    border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.5)
    border.width: 1

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        VXIcon { name: root.iconName; color: root.tint; size: 16; anchors.verticalCenter: parent.verticalCenter }
        Label {
            text: root.label
            color: root.tint
            font.pixelSize: 13
            font.weight: Font.DemiBold
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }
}
