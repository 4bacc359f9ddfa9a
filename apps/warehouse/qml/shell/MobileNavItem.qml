import QtQuick
import Velkaro.DesignSystem

// One item of the mobile bottom bar: icon over label, with a dot under the selected one.
Item {
    id: root

    property string icon
    property string label
    property bool selected: false

    readonly property color accent: AppTheme.primaryText
    readonly property color tint: selected ? accent : AppTheme.current.onSurface

    signal activated()

    objectName: "mobileItem_" + label

    Column {
        anchors.centerIn: parent
        spacing: 2
        opacity: root.selected ? 1 : 0.35

        VXIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: root.icon
            color: root.tint
            size: 22
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, root.width - 4)
            elide: Text.ElideRight
            maximumLineCount: 1
            text: root.label
            color: root.tint
            font.family: AppTheme.current.fontFamily
            font.pixelSize: 10
            font.weight: root.selected ? Font.Bold : Font.Medium
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: root.selected ? 4 : 0
            height: width
            radius: 2
            color: root.accent
            Behavior on width { NumberAnimation { duration: 200 } }
        }
    }

    TapHandler { onTapped: root.activated() }
}
