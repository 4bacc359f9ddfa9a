pragma ComponentBehavior: Bound

import QtQuick
import Velkaro.App
import QtQuick.Controls
import Velkaro.DesignSystem

// The mobile drawer: every section and item, settings, help and sign-out. A tap closes it first.
Drawer {
    id: root

    required property AppShellController shell

    objectName: "mobileDrawer"
    width: 260
    edge: Qt.LeftEdge

    background: Rectangle { color: AppTheme.current.surface }

    function pick(route) {
        close()
        shell.go(route)
    }

    Item {
        anchors.fill: parent

        Row {
            id: header
            x: 16
            y: 16
            width: parent.width - 32
            height: 40
            spacing: 10

            AppLogo {
                anchors.verticalCenter: parent.verticalCenter
                size: 36
                radius: 18
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: header.width - 36 - 36 - 20
                text: "Velkaro"
                color: AppTheme.current.onSurface
                font: AppTypography.headlineSmall.font
            }
            ToolButton {
                objectName: "drawerClose"
                anchors.verticalCenter: parent.verticalCenter
                width: 36
                height: 36
                onClicked: root.close()
                contentItem: VXIcon { name: "close"; color: AppTheme.current.mutedText; size: 20 }
            }
        }

        Rectangle {
            id: topDivider
            y: header.y + header.height + 12
            width: parent.width
            height: 1
            color: AppTheme.current.dividerColor
        }

        Flickable {
            anchors.top: topDivider.bottom
            anchors.bottom: bottomDivider.top
            width: parent.width
            contentHeight: list.implicitHeight + 16
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: list
                x: 16
                y: 8
                width: parent.width - 32
                spacing: 2

                Repeater {
                    model: root.shell.sections
                    delegate: Column {
                        id: section
                        required property var modelData
                        width: list.width
                        spacing: 2

                        Text {
                            topPadding: 10
                            bottomPadding: 4
                            leftPadding: 12
                            text: section.modelData.title.toUpperCase()
                            color: AppTheme.current.mutedText
                            font.family: AppTheme.current.fontFamily
                            font.pixelSize: 10
                            font.weight: Font.DemiBold
                            font.letterSpacing: 1.0
                        }
                        Repeater {
                            model: section.modelData.items
                            delegate: DrawerItem {
                                required property var modelData
                                item: modelData
                                badgeCount: root.shell.pendingDeliveryCount
                                onActivated: root.pick(modelData.route)
                            }
                        }
                    }
                }
            }
        }

        Rectangle {
            id: bottomDivider
            anchors.bottom: footer.top
            anchors.bottomMargin: 8
            width: parent.width
            height: 1
            color: AppTheme.current.dividerColor
        }

        Column {
            id: footer
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            x: 16
            width: parent.width - 32
            spacing: 2

            Repeater {
                model: root.shell.fixedItems
                delegate: DrawerItem {
                    required property var modelData
                    item: modelData
                    onActivated: root.pick(modelData.route)
                }
            }
            DrawerItem {
                objectName: "drawerLogout"
                item: ({ icon: "logout", label: root.shell.logoutLabel })
                onActivated: {
                    root.close()
                    root.shell.signOut()
                }
            }
        }
    }
}
