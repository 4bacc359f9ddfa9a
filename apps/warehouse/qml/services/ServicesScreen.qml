pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The services screen: the catalogue of the company's services and the customers' requests, each in
// its tab, with the number of active requests on the requests tab and "Новая услуга" over the
// catalogue. Everything shown comes from ServicesScreenController; the view only lays it out.
Rectangle {
    id: root
    objectName: "servicesScreen"
    color: AppTheme.background

    readonly property bool narrow: width < AppTheme.mediumWidth
    readonly property real pad: narrow ? 12 : 24

    ServicesScreenController {
        id: ctl
        objectName: "servicesScreenController"
        onEditRequested: editor => sheet.openFor(editor)
    }

    // The controller may change the tab too (a scene, a test); the bar follows it.
    Connections {
        target: ctl
        function onTabChanged() {
            if (tabs.currentIndex !== ctl.tab) tabs.currentIndex = ctl.tab
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: root.pad - 4
        spacing: 12

        ColumnLayout {
            spacing: 2
            Layout.leftMargin: root.pad
            Layout.rightMargin: root.pad
            Label {
                text: "Услуги"
                font: AppTypography.headlineMedium.font
                color: AppTheme.current.onSurface
            }
            Label {
                text: "Каталог услуг и заявки от клиентов"
                font: AppTypography.bodyMedium.font
                color: AppTheme.current.mutedText
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }

        TabBar {
            id: tabs
            objectName: "servicesTabs"
            Layout.fillWidth: true
            Layout.leftMargin: root.pad
            Layout.rightMargin: root.pad
            currentIndex: ctl.tab
            onCurrentIndexChanged: ctl.selectTab(currentIndex)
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
                id: catalogueButton
                objectName: "catalogueTabButton"
                font: AppTypography.labelLarge.font
                contentItem: Label {
                    text: "Каталог"
                    font: catalogueButton.font
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: catalogueButton.checked ? AppTheme.primaryText : AppTheme.current.mutedText
                }
            }
            TabButton {
                id: requestsButton
                objectName: "requestsTabButton"
                font: AppTypography.labelLarge.font
                contentItem: Item {
                    implicitWidth: children[0].implicitWidth
                    implicitHeight: children[0].implicitHeight
                    Row {
                        anchors.centerIn: parent
                        spacing: 6
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Заявки"
                            font: requestsButton.font
                            color: requestsButton.checked ? AppTheme.primaryText : AppTheme.current.mutedText
                        }
                        Rectangle {
                            objectName: "requestsBadge"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: ctl.activeRequests > 0
                            height: 20
                            width: Math.max(20, children[0].implicitWidth + 10)
                            radius: 10
                            color: AppTheme.primary
                            Label {
                                anchors.centerIn: parent
                                text: ctl.activeRequests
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

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: ctl.tab

            Item {
                id: catalogue

                ListView {
                    id: serviceList
                    objectName: "serviceList"
                    anchors.fill: parent
                    anchors.leftMargin: root.pad
                    anchors.rightMargin: root.pad
                    visible: ctl.catalogueStatus === ServicesScreenController.Ready && count > 0
                    clip: true
                    spacing: 8
                    topMargin: 4
                    // Room under the last card for "Новая услуга"; narrow windows keep a band more.
                    bottomMargin: root.width < AppTheme.wideWidth ? 80 + 24 : 88
                    boundsBehavior: Flickable.StopAtBounds
                    model: ctl.services
                    ScrollBar.vertical: ScrollBar {}

                    delegate: ServiceCard {
                        id: card
                        required property var modelData
                        required property int index
                        width: serviceList.width
                        name: card.modelData.name
                        categoryText: card.modelData.categoryText
                        descriptionText: card.modelData.descriptionText
                        inactive: card.modelData.inactive
                        priceText: card.modelData.priceText
                        photoUrl: card.modelData.photoUrl
                        onOpened: ctl.openService(card.index)
                    }
                }

                BusyIndicator {
                    anchors.centerIn: parent
                    visible: ctl.catalogueStatus === ServicesScreenController.Loading
                    running: visible
                }
                Label {
                    anchors.centerIn: parent
                    width: parent.width - 2 * root.pad
                    visible: ctl.catalogueStatus === ServicesScreenController.Failed
                    text: ctl.catalogueError
                    color: AppTheme.errorText
                    font: AppTypography.bodyMedium.font
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                }
                ColumnLayout {
                    objectName: "emptyCatalogue"
                    anchors.centerIn: parent
                    width: parent.width - 2 * root.pad
                    visible: ctl.catalogueStatus === ServicesScreenController.Ready && serviceList.count === 0
                    spacing: 8
                    VXIcon {
                        Layout.alignment: Qt.AlignHCenter
                        name: "services"
                        size: 64
                        color: AppTheme.current.mutedText
                    }
                    Label {
                        Layout.alignment: Qt.AlignHCenter
                        text: "Нет услуг"
                        font: AppTypography.headlineSmall.font
                        color: AppTheme.current.onSurface
                    }
                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: "Добавьте первую услугу —\nклиенты смогут заказать её в Триво"
                        font: AppTypography.bodyMedium.font
                        color: AppTheme.current.mutedText
                    }
                }
            }

            ServiceRequestsTab {
                pad: root.pad
            }
        }
    }

    AbstractButton {
        id: newService
        objectName: "newServiceButton"
        visible: ctl.tab === 0
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: root.narrow ? 16 : 24
        implicitHeight: 52
        leftPadding: 18
        rightPadding: 18
        onClicked: ctl.openNewService()
        background: Rectangle {
            radius: 16
            color: newService.pressed ? AppTheme.primaryPressed : AppTheme.primary
        }
        contentItem: RowLayout {
            spacing: 8
            VXIcon { name: "plus"; size: 20; color: AppTheme.onAccent }
            Label {
                text: "Новая услуга"
                font: AppTypography.labelLarge.font
                color: AppTheme.onAccent
            }
        }
    }

    EditServiceSheet {
        id: sheet
    }
}
