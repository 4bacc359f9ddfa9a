pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem
import Velkaro.App

// Four tinted tiles; a tap goes to the section by location, where the router's guard decides.
Flow {
    id: root

    required property DashboardScreenController ctl
    required property int columns
    required property bool large

    spacing: 8

    Repeater {
        model: root.ctl.quickActions
        delegate: AbstractButton {
            id: tile
            required property var modelData
            readonly property color accent: modelData.color

            objectName: "quickAction" + modelData.route
            width: (root.width - (root.columns - 1) * root.spacing) / root.columns
            implicitHeight: root.large ? 96 : 78
            onClicked: root.ctl.goTo(modelData.route)

            background: Rectangle {
                radius: 14
                color: Qt.rgba(tile.accent.r, tile.accent.g, tile.accent.b, tile.down ? 0.18 : tile.hovered ? 0.14 : 0.1)
                border.width: 1
                border.color: Qt.rgba(tile.accent.r, tile.accent.g, tile.accent.b, 0.2)
            }
            contentItem: Item {
                Column {
                    anchors.centerIn: parent
                    width: parent.width
                    spacing: 6
                    VXIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: tile.modelData.icon
                        size: root.large ? 32 : 26
                        color: tile.accent
                    }
                    Label {
                        width: parent.width - 12
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: tile.modelData.label
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.family: AppTypography.labelLarge.font.family
                        font.pixelSize: root.large ? 15 : 13
                        font.weight: Font.DemiBold
                        color: tile.accent
                    }
                }
            }
        }
    }
}
