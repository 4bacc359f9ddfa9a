pragma ComponentBehavior: Bound

import QtQuick
import Velkaro.App
import Velkaro.DesignSystem

// The tablet rail: logo, every item as an icon with its tooltip, settings, help and sign-out.
Rectangle {
    id: root

    required property AppShellController shell

    objectName: "tabletRail"
    width: 72
    color: AppTheme.current.surface

    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: AppTheme.current.dividerColor
    }

    AppLogo {
        id: logo
        y: 16
        anchors.horizontalCenter: parent.horizontalCenter
        size: 40
    }

    Rectangle {
        id: topDivider
        y: logo.y + logo.height + 16
        width: root.width - 1
        height: 1
        color: AppTheme.current.dividerColor
    }

    Flickable {
        anchors.top: topDivider.bottom
        anchors.bottom: footer.top
        anchors.bottomMargin: 8
        width: root.width - 1
        contentHeight: items.implicitHeight + 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: items
            y: 8
            x: 12
            spacing: 4
            Repeater {
                model: root.shell.flatItems
                delegate: SidebarNavItem {
                    required property var modelData
                    item: modelData
                    expanded: false
                    badgeRight: 10
                    badgeCount: root.shell.pendingDeliveryCount
                    onActivated: root.shell.go(modelData.route)
                }
            }
        }
    }

    Column {
        id: footer
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12
        x: 12
        spacing: 4

        Repeater {
            model: root.shell.fixedItems
            delegate: SidebarNavItem {
                required property var modelData
                item: modelData
                expanded: false
                onActivated: root.shell.go(modelData.route)
            }
        }
        Rectangle {
            width: 48
            height: 1
            color: AppTheme.current.dividerColor
        }
        SidebarNavItem {
            objectName: "logoutItem"
            item: ({ icon: "logout", label: root.shell.logoutLabel })
            expanded: false
            onActivated: root.shell.signOut()
        }
    }
}
