pragma ComponentBehavior: Bound

import QtQuick
import Velkaro.App
import QtQuick.Controls
import Velkaro.DesignSystem

// The desktop sidebar: logo and collapse button, the sections, settings and help, the user card.
Rectangle {
    id: root

    required property AppShellController shell
    readonly property bool expanded: !shell.collapsed

    // A short window (the default 1280 × 720) takes every section at once: the rows close up and the
    // section titles give way to thin rules. Only a window too short even for that scrolls the list.
    readonly property int sectionCount: shell.sections.length
    readonly property int rowCount: {
        let n = 0
        for (const section of shell.sections) n += section.items.length
        return n
    }
    readonly property int fixedCount: shell.fixedItems.length
    readonly property real fullHeight: 77 + 16 + sectionCount * 32 + rowCount * 46 + 85 + fixedCount * 46
    readonly property bool dense: height > 0 && height < fullHeight
    readonly property real rowHeight: dense ? Math.max(26, Math.min(44, Math.floor(
        (height - 148 - 9 * sectionCount - 2 * (rowCount + fixedCount)) / (rowCount + fixedCount)))) : 44

    objectName: "desktopSidebar"
    width: expanded ? 250 : 72
    color: AppTheme.current.surface
    clip: true

    Behavior on width { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }

    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: AppTheme.current.dividerColor
    }

    Item {
        id: header
        objectName: "sidebarHeader"
        x: root.expanded ? 24 : 8
        y: root.dense ? 10 : 16
        width: root.expanded ? 202 : 56
        height: root.dense ? 40 : 48

        AppLogo {
            id: logo
            anchors.verticalCenter: parent.verticalCenter
            x: root.expanded ? 0 : (header.width - size) / 2
            size: root.expanded ? 36 : 40
        }
        Text {
            anchors.left: logo.right
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            visible: root.expanded
            text: "Velkaro"
            color: AppTheme.current.onSurface
            font: AppTypography.headlineMedium.font
        }
        ToolButton {
            objectName: "collapseButton"
            visible: root.expanded
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 36
            height: 36
            onClicked: root.shell.toggleCollapsed()
            contentItem: VXIcon { name: "chevron_left"; color: AppTheme.current.mutedText; size: 20 }
        }
        ToolButton {
            id: collapsedToggle
            objectName: "expandButton"
            visible: !root.expanded
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.bottomMargin: -6
            width: 22
            height: 22
            padding: 0
            onClicked: root.shell.toggleCollapsed()
            background: Rectangle {
                radius: 11
                color: AppTheme.current.surface
                border.color: AppTheme.current.dividerColor
            }
            contentItem: VXIcon { name: "chevron_right"; color: AppTheme.current.mutedText; size: 14 }
        }
    }

    Rectangle {
        id: topDivider
        y: header.y + header.height + (root.dense ? 8 : 12)
        width: root.width - 1
        height: 1
        color: AppTheme.current.dividerColor
    }

    Flickable {
        id: list
        anchors.top: topDivider.bottom
        anchors.bottom: bottomDivider.top
        width: root.width - 1
        contentHeight: sections.implicitHeight + 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: sections
            y: 8
            x: root.expanded ? 24 : 12
            spacing: 2

            Repeater {
                model: root.shell.sections
                delegate: Column {
                    id: section
                    required property var modelData
                    spacing: 2

                    Item {
                        width: root.expanded ? 202 : 48
                        height: root.dense ? 7 : root.expanded ? 30 : 16
                        Rectangle {
                            visible: root.dense
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            height: 1
                            color: AppTheme.current.dividerColor
                        }
                        Text {
                            visible: root.expanded && !root.dense
                            anchors.bottom: parent.bottom
                            anchors.bottomMargin: 6
                            x: 12
                            text: section.modelData.title.toUpperCase()
                            color: AppTheme.current.mutedText
                            opacity: 0.8
                            font.family: AppTheme.current.fontFamily
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            font.letterSpacing: 1.2
                        }
                    }
                    Repeater {
                        model: section.modelData.items
                        delegate: SidebarNavItem {
                            required property var modelData
                            item: modelData
                            expanded: root.expanded
                            height: root.rowHeight
                            badgeCount: root.shell.pendingDeliveryCount
                            onActivated: root.shell.go(modelData.route)
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        id: bottomDivider
        anchors.bottom: footer.top
        anchors.bottomMargin: root.dense ? 4 : 8
        width: root.width - 1
        height: 1
        color: AppTheme.current.dividerColor
    }

    Column {
        id: footer
        anchors.bottom: parent.bottom
        anchors.bottomMargin: root.dense ? 8 : 12
        x: root.expanded ? 24 : 12
        spacing: 2

        Repeater {
            model: root.shell.fixedItems
            delegate: SidebarNavItem {
                required property var modelData
                item: modelData
                expanded: root.expanded
                height: root.rowHeight
                onActivated: root.shell.go(modelData.route)
            }
        }
        Item { width: 1; height: root.dense ? 4 : 8 }
        UserCard {
            visible: root.expanded
            name: root.shell.userName
            subtitle: root.shell.userSubtitle
            onLogout: root.shell.signOut()
        }
        SidebarNavItem {
            objectName: "logoutItem"
            visible: !root.expanded
            item: ({ icon: "logout", label: root.shell.logoutLabel })
            expanded: false
            onActivated: root.shell.signOut()
        }
    }
}
