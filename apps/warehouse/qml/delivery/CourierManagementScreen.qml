pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// "Мои курьеры": the couriers who deliver for the warehouse and the invitations it sent. Pulling a
// list down loads both again; "Добавить" invites a courier by phone number.
Rectangle {
    id: root
    objectName: "courierManagementScreen"
    color: AppTheme.background

    // The warehouse the route opened the screen for; empty when none is selected.
    property string warehouseId

    readonly property bool narrow: width < AppTheme.mediumWidth
    readonly property real pad: narrow ? 12 : 24

    CourierManagementScreenController {
        id: ctl
        objectName: "courierController"
        warehouseId: root.warehouseId
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: root.pad - 4
        spacing: 12

        Label {
            Layout.leftMargin: root.pad
            Layout.rightMargin: root.pad
            Layout.fillWidth: true
            text: "Мои курьеры"
            elide: Text.ElideRight
            font: AppTypography.headlineMedium.font
            color: AppTheme.current.onSurface
        }

        TabBar {
            objectName: "courierTabs"
            Layout.fillWidth: true
            Layout.leftMargin: root.pad
            Layout.rightMargin: root.pad
            currentIndex: ctl.currentTab
            onCurrentIndexChanged: ctl.currentTab = currentIndex
            background: Rectangle {
                color: AppTheme.transparent
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 1
                    color: AppTheme.current.dividerColor
                }
            }

            TabButton {
                id: couriersButton
                objectName: "couriersTabButton"
                font: AppTypography.labelLarge.font
                contentItem: Item {
                    implicitWidth: children[0].implicitWidth
                    implicitHeight: children[0].implicitHeight
                    Row {
                        anchors.centerIn: parent
                        spacing: 6
                        VXIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "people"
                            size: 18
                            color: couriersButton.checked ? AppTheme.primaryText : AppTheme.current.mutedText
                        }
                        Label {
                            objectName: "couriersTabLabel"
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Курьеры (" + ctl.courierCount + ")"
                            font: couriersButton.font
                            color: couriersButton.checked ? AppTheme.primaryText : AppTheme.current.mutedText
                        }
                    }
                }
            }
            TabButton {
                id: invitationsButton
                objectName: "invitationsTabButton"
                font: AppTypography.labelLarge.font
                contentItem: Item {
                    implicitWidth: children[0].implicitWidth
                    implicitHeight: children[0].implicitHeight
                    Row {
                        anchors.centerIn: parent
                        spacing: 6
                        VXIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "email"
                            size: 18
                            color: invitationsButton.checked ? AppTheme.primaryText : AppTheme.current.mutedText
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Приглашения"
                            font: invitationsButton.font
                            color: invitationsButton.checked ? AppTheme.primaryText : AppTheme.current.mutedText
                        }
                        Rectangle {
                            objectName: "pendingBadge"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: ctl.pendingCount > 0
                            height: 20
                            width: Math.max(20, children[0].implicitWidth + 10)
                            radius: 10
                            color: AppTheme.orange
                            Label {
                                anchors.centerIn: parent
                                text: ctl.pendingCount
                                font.family: AppTypography.labelSmall.font.family
                                font.pixelSize: 11
                                font.weight: Font.Bold
                                color: AppTheme.onAccent
                            }
                        }
                    }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "loadingIndicator"
                anchors.centerIn: parent
                running: ctl.loading
                visible: ctl.loading
            }

            StackLayout {
                anchors.fill: parent
                visible: !ctl.loading
                currentIndex: ctl.currentTab

                // Couriers.
                Item {
                    ListView {
                        id: courierList
                        objectName: "courierList"
                        anchors.fill: parent
                        anchors.leftMargin: root.pad
                        anchors.rightMargin: root.pad
                        visible: ctl.couriers.length > 0
                        clip: true
                        spacing: 10
                        topMargin: 4
                        // Room for the floating button under the last card.
                        bottomMargin: 88
                        model: ctl.couriers
                        readonly property real pullDistance: 72
                        onDragEnded: if (contentY < -topMargin - pullDistance) ctl.loadData()
                        ScrollBar.vertical: ScrollBar {}
                        delegate: CourierCard {
                            id: card
                            required property var modelData
                            width: ListView.view.width
                            courier: card.modelData
                            onToggleRequested: ctl.toggleCourier(card.modelData.id)
                            onRemoveRequested: removeDialog.ask(card.modelData.id, ctl.removeQuestion(card.modelData.id))
                        }
                    }
                    Column {
                        objectName: "couriersEmpty"
                        anchors.centerIn: parent
                        width: Math.min(parent.width - 2 * root.pad, 360)
                        visible: ctl.couriers.length === 0
                        spacing: 12
                        VXIcon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: "delivery_dining"
                            size: 72
                            color: Qt.rgba(AppTheme.current.onSurface.r, AppTheme.current.onSurface.g,
                                           AppTheme.current.onSurface.b, 0.25)
                        }
                        Label {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: "Нет курьеров"
                            font: AppTypography.headlineSmall.font
                            color: AppTheme.current.onSurface
                        }
                        Label {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                            text: "Пригласите курьера по номеру телефона"
                            font: AppTypography.bodyMedium.font
                            color: AppTheme.current.mutedText
                        }
                        VXButton {
                            objectName: "emptyInviteButton"
                            anchors.horizontalCenter: parent.horizontalCenter
                            variant: VXButtonVariant.Outlined
                            icon: "person_add"
                            text: "Пригласить"
                            action: () => ctl.openInviteDialog()
                        }
                    }
                }

                // Invitations.
                Item {
                    ListView {
                        objectName: "invitationList"
                        anchors.fill: parent
                        anchors.leftMargin: root.pad
                        anchors.rightMargin: root.pad
                        visible: ctl.invitations.length > 0
                        clip: true
                        spacing: 10
                        topMargin: 4
                        bottomMargin: 88
                        model: ctl.invitations
                        readonly property real pullDistance: 72
                        onDragEnded: if (contentY < -topMargin - pullDistance) ctl.loadData()
                        ScrollBar.vertical: ScrollBar {}
                        delegate: CourierInvitationCard {
                            id: invitation
                            required property var modelData
                            width: ListView.view.width
                            invitation: invitation.modelData
                            onCancelRequested: ctl.cancelInvitation(invitation.modelData.id)
                        }
                    }
                    Column {
                        objectName: "invitationsEmpty"
                        anchors.centerIn: parent
                        width: Math.min(parent.width - 2 * root.pad, 360)
                        visible: ctl.invitations.length === 0
                        spacing: 12
                        VXIcon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: "email"
                            size: 72
                            color: Qt.rgba(AppTheme.current.onSurface.r, AppTheme.current.onSurface.g,
                                           AppTheme.current.onSurface.b, 0.25)
                        }
                        Label {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: "Нет приглашений"
                            font: AppTypography.headlineSmall.font
                            color: AppTheme.current.onSurface
                        }
                        Label {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                            text: "Нажмите \"Пригласить\" чтобы отправить первое приглашение"
                            font: AppTypography.bodyMedium.font
                            color: AppTheme.current.mutedText
                        }
                    }
                }
            }
        }
    }

    VXButton {
        objectName: "addCourierButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: root.pad
        icon: "person_add"
        text: "Добавить"
        action: () => ctl.openInviteDialog()
    }

    CourierRemoveDialog {
        id: removeDialog
        onConfirmed: id => ctl.removeCourier(id)
    }

    CourierInviteDialog {
        ctl: ctl
    }
}
