pragma ComponentBehavior: Bound

import QtQuick
import Velkaro.App
import Velkaro.DesignSystem

// The mobile bottom bar; the camera button appears on the sections that take scanned codes.
Rectangle {
    id: root

    required property AppShellController shell

    signal moreRequested()

    objectName: "mobileBar"
    height: 56
    color: AppTheme.current.surface

    Rectangle {
        width: parent.width
        height: 1
        color: AppTheme.current.dividerColor
    }

    Row {
        anchors.fill: parent

        Repeater {
            id: entries
            model: root.shell.mobileItems
            delegate: Item {
                id: entry
                required property var modelData
                width: root.width / entries.count
                height: root.height

                MobileNavItem {
                    anchors.fill: parent
                    visible: entry.modelData.kind !== "scanner"
                    icon: entry.modelData.icon
                    label: entry.modelData.label
                    selected: entry.modelData.selected
                    onActivated: entry.modelData.kind === "more" ? root.moreRequested() : root.shell.go(entry.modelData.route)
                }

                Rectangle {
                    objectName: "scannerButton"
                    visible: entry.modelData.kind === "scanner"
                    anchors.centerIn: parent
                    width: 44
                    height: 44
                    radius: 12
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: AppTheme.buttonGradientStart }
                        GradientStop { position: 1; color: AppTheme.buttonGradientEnd }
                    }
                    VXIcon {
                        anchors.centerIn: parent
                        name: "qr_code_scanner"
                        color: AppTheme.onAccent
                        size: 24
                    }
                    TapHandler { onTapped: root.shell.scanWithCamera() }
                }
            }
        }
    }
}
