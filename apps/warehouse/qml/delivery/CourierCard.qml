pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem

// One courier: transport icon (green while online), name with the online dot and the staff or
// freelance badge, phone, transport and state; the menu switches him (own couriers only) or removes
// him from the store.
VXCard {
    id: card

    required property var courier

    signal toggleRequested()
    signal removeRequested()

    padding: 14

    RowLayout {
        width: parent.width
        spacing: 12

        Rectangle {
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            Layout.alignment: Qt.AlignTop
            radius: 22
            color: card.courier.online ? Qt.rgba(AppTheme.success.r, AppTheme.success.g, AppTheme.success.b, 0.15)
                                       : AppTheme.current.surfaceContainerHighest
            VXIcon {
                anchors.centerIn: parent
                name: card.courier.transportIcon
                size: 24
                color: card.courier.online ? AppTheme.successText : AppTheme.current.mutedText
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                Label {
                    objectName: "courierName"
                    // As wide as the name while there is room (the layout narrows it, with an
                    // ellipsis, only when the row is full); the dot and the badge follow it.
                    Layout.preferredWidth: implicitWidth
                    text: card.courier.name
                    elide: Text.ElideRight
                    font.family: AppTypography.labelLarge.font.family
                    font.pixelSize: AppTypography.labelLarge.font.pixelSize
                    font.weight: Font.Bold
                    color: AppTheme.current.onSurface
                }
                Rectangle {
                    Layout.preferredWidth: 8
                    Layout.preferredHeight: 8
                    radius: 4
                    color: card.courier.online ? AppTheme.success : AppTheme.current.outline
                }
                Rectangle {
                    objectName: "courierKind"
                    readonly property color tone: card.courier.staff ? AppTheme.info : AppTheme.orange
                    Layout.preferredHeight: 20
                    Layout.preferredWidth: kindText.implicitWidth + 12
                    radius: 6
                    color: Qt.rgba(tone.r, tone.g, tone.b, 0.15)
                    Label {
                        id: kindText
                        anchors.centerIn: parent
                        text: card.courier.staff ? "Штатный" : "Фрилансер"
                        font: AppTypography.labelSmall.font
                        color: parent.tone
                    }
                }
                Item { Layout.fillWidth: true }
            }
            Label {
                Layout.fillWidth: true
                text: card.courier.phone
                elide: Text.ElideRight
                font: AppTypography.bodyMedium.font
                color: AppTheme.current.secondaryText
            }
            Label {
                objectName: "courierDetails"
                Layout.fillWidth: true
                text: card.courier.details
                elide: Text.ElideRight
                font: AppTypography.bodySmall.font
                color: card.courier.active ? AppTheme.current.mutedText : AppTheme.errorText
            }
        }

        ToolButton {
            objectName: "courierMenuButton"
            Layout.alignment: Qt.AlignTop
            contentItem: VXIcon {
                name: "more_vert"
                size: 22
                color: AppTheme.current.onSurface
            }
            onClicked: menu.open()

            Menu {
                id: menu
                y: parent.height
                // The switch only for the warehouse's own couriers: no store switches off another's.
                Repeater {
                    model: card.courier.switchable ? [card.courier.active] : []
                    MenuItem {
                        id: toggleItem
                        required property bool modelData
                        objectName: "toggleCourierItem"
                        text: toggleItem.modelData ? "Отключить" : "Включить"
                        contentItem: Row {
                            spacing: 10
                            VXIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: toggleItem.modelData ? "block" : "check"
                                size: 20
                                color: AppTheme.current.onSurface
                            }
                            Label {
                                anchors.verticalCenter: parent.verticalCenter
                                text: toggleItem.text
                                font: AppTypography.bodyLarge.font
                                color: AppTheme.current.onSurface
                            }
                        }
                        onTriggered: card.toggleRequested()
                    }
                }
                MenuItem {
                    objectName: "removeCourierItem"
                    contentItem: Row {
                        spacing: 10
                        VXIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "person_remove"
                            size: 20
                            color: AppTheme.errorText
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Убрать из магазина"
                            font: AppTypography.bodyLarge.font
                            color: AppTheme.errorText
                        }
                    }
                    onTriggered: card.removeRequested()
                }
            }
        }
    }
}
