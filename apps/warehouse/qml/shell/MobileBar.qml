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
                required property var modelData
                width: root.width / entries.count
                height: root.height

                MobileNavItem {
                    anchors.fill: parent
                    visible: modelData.kind !== "scanner"
                    icon: modelData.icon
                    label: modelData.label
                    selected: modelData.selected
                    onActivated: modelData.kind === "more" ? root.moreRequested() : root.shell.go(modelData.route)
                }

                Rectangle {
                    objectName: "scannerButton"
                    visible: modelData.kind === "scanner"
                    anchors.centerIn: parent
                    width: 44
                    height: 44
                    radius: 12
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: "#3B82F6" }
                        GradientStop { position: 1; color: "#8B5CF6" }
                    }
                    NavIcon {
                        anchors.centerIn: parent
                        name: "qr_code_scanner"
                        color: "white"
                        size: 24
                    }
                    TapHandler { onTapped: root.shell.scanWithCamera() }
                }
            }
        }
    }
}
