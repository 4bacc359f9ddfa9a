pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// "Настройки доставки": the switch of the warehouse's delivery, its place on a map with the
// marketplace's served areas, its address and description. Everything is the controller's; this
// file lays it out.
Rectangle {
    id: root
    objectName: "deliverySettingsScreen"
    color: AppTheme.background

    // The warehouse the route opened the screen for; empty when none is selected.
    property string warehouseId

    readonly property bool narrow: width < AppTheme.mediumWidth
    readonly property real pad: narrow ? 12 : 24

    DeliverySettingsScreenController {
        id: ctl
        objectName: "deliverySettingsController"
        warehouseId: root.warehouseId
        onMoveCamera: (latitude, longitude, zoom) => root.moveCamera(latitude, longitude, zoom)
    }

    // A camera move asked for before the map exists or has its size waits for it.
    property var pendingCamera: null
    function moveCamera(latitude, longitude, zoom) {
        const map = mapLoader.item as TileMapView
        if (map && map.width > 0 && map.height > 0) {
            root.pendingCamera = null
            map.moveTo(latitude, longitude, zoom)
        } else {
            root.pendingCamera = { latitude: latitude, longitude: longitude, zoom: zoom }
        }
    }
    function applyPendingCamera() {
        if (root.pendingCamera)
            moveCamera(root.pendingCamera.latitude, root.pendingCamera.longitude, root.pendingCamera.zoom)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The bar: title and "Сохранить".
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 56
            color: AppTheme.current.surface
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: root.pad
                anchors.rightMargin: root.pad - 8
                spacing: 8
                Label {
                    Layout.fillWidth: true
                    text: "Настройки доставки"
                    elide: Text.ElideRight
                    font: AppTypography.headlineSmall.font
                    color: AppTheme.current.onSurface
                }
                VXButton {
                    objectName: "saveButton"
                    variant: VXButtonVariant.Text
                    icon: "save"
                    text: "Сохранить"
                    loading: ctl.saving
                    enabled: ctl.canSave
                    action: () => ctl.save()
                }
            }
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 1
                color: AppTheme.current.dividerColor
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

            Flickable {
                id: page
                objectName: "settingsPage"
                anchors.fill: parent
                visible: !ctl.loading
                clip: true
                contentHeight: form.implicitHeight + 2 * root.pad
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                ColumnLayout {
                    id: form
                    x: root.pad
                    y: root.pad
                    width: Math.min(page.width - 2 * root.pad, 760)
                    spacing: 12

                    VXCard {
                        Layout.fillWidth: true
                        RowLayout {
                            width: parent.width
                            spacing: 12
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Label {
                                    text: "Доставка активна"
                                    font: AppTypography.labelLarge.font
                                    color: AppTheme.current.onSurface
                                }
                                Label {
                                    objectName: "activeHint"
                                    Layout.fillWidth: true
                                    wrapMode: Text.Wrap
                                    text: ctl.activeHint
                                    font: AppTypography.bodySmall.font
                                    color: AppTheme.current.mutedText
                                }
                            }
                            Switch {
                                objectName: "activeSwitch"
                                checked: ctl.active
                                onToggled: ctl.active = checked
                            }
                        }
                    }

                    Label {
                        Layout.topMargin: 8
                        text: "Настройка на карте"
                        font: AppTypography.labelLarge.font
                        color: AppTheme.current.onSurface
                    }
                    Label {
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: "Нажмите на карту, чтобы установить маркер склада/магазина."
                        font: AppTypography.bodySmall.font
                        color: AppTheme.current.mutedText
                    }

                    Rectangle {
                        objectName: "mapBox"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 250
                        radius: 12
                        clip: true
                        color: AppTheme.current.inputFill
                        border.color: AppTheme.current.outline

                        Loader {
                            id: mapLoader
                            anchors.fill: parent
                            anchors.margins: 1
                            active: !ctl.loading
                            Component.onCompleted: setSource("DeliverySettingsMap.qml", { ctl: ctl })
                            onLoaded: {
                                const map = mapLoader.item as TileMapView
                                map.widthChanged.connect(root.applyPendingCamera)
                                map.heightChanged.connect(root.applyPendingCamera)
                                root.applyPendingCamera()
                            }
                        }

                        Label {
                            anchors.centerIn: parent
                            visible: String(ctl.tileBaseUrl) === ""
                            text: "Карта не настроена"
                            color: AppTheme.current.mutedText
                        }

                        Rectangle {
                            objectName: "locationLabel"
                            x: 8
                            y: 8
                            width: locationText.implicitWidth + 16
                            height: locationText.implicitHeight + 10
                            radius: 8
                            color: Qt.rgba(AppTheme.current.surface.r, AppTheme.current.surface.g,
                                           AppTheme.current.surface.b, 0.92)
                            Label {
                                id: locationText
                                anchors.centerIn: parent
                                text: ctl.locationLabel
                                font: AppTypography.labelMedium.font
                                color: AppTheme.current.onSurface
                            }
                        }

                        Column {
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            anchors.margins: 8
                            spacing: 6
                            Repeater {
                                model: [{ icon: "add", step: 1, name: "zoomInButton" },
                                        { icon: "remove", step: -1, name: "zoomOutButton" }]
                                delegate: Rectangle {
                                    id: zoomButton
                                    required property var modelData
                                    objectName: zoomButton.modelData.name
                                    width: 36
                                    height: 36
                                    radius: 18
                                    color: AppTheme.current.surface
                                    border.color: AppTheme.current.outline
                                    VXIcon {
                                        anchors.centerIn: parent
                                        name: zoomButton.modelData.icon
                                        size: 18
                                        color: AppTheme.current.onSurface
                                    }
                                    MouseArea {
                                        anchors.fill: parent
                                        cursorShape: Qt.PointingHandCursor
                                        onClicked: {
                                            const map = mapLoader.item as TileMapView
                                            if (!map) return
                                            ctl.mapMoved()
                                            map.moveTo(map.centerLatitude, map.centerLongitude,
                                                       map.zoom + zoomButton.modelData.step)
                                        }
                                    }
                                }
                            }
                        }
                    }

                    VXButton {
                        objectName: "editButton"
                        visible: !ctl.editing
                        Layout.fillWidth: true
                        variant: VXButtonVariant.Outlined
                        icon: "edit"
                        text: "Изменить адрес или координаты"
                        action: () => ctl.startEditing()
                    }
                    VXButton {
                        objectName: "locateButton"
                        visible: ctl.editing
                        Layout.fillWidth: true
                        variant: VXButtonVariant.Outlined
                        icon: "my_location"
                        loading: ctl.locating
                        text: ctl.locating ? "Определяем..." : "Определить геолокацию"
                        action: () => ctl.detectLocation()
                    }

                    Label {
                        Layout.topMargin: 8
                        text: "Адрес магазина"
                        font: AppTypography.labelLarge.font
                        color: AppTheme.current.onSurface
                    }
                    TextField {
                        objectName: "addressField"
                        Layout.fillWidth: true
                        placeholderText: "Улица, номер дома"
                        readOnly: !ctl.editing
                        opacity: ctl.editing ? 1 : 0.6
                        text: ctl.address
                        onTextEdited: ctl.address = text
                    }

                    Label {
                        Layout.topMargin: 8
                        text: "Описание магазина"
                        font: AppTypography.labelLarge.font
                        color: AppTheme.current.onSurface
                    }
                    TextArea {
                        objectName: "descriptionField"
                        Layout.fillWidth: true
                        Layout.minimumHeight: 72
                        placeholderText: "Продукты, хозтовары..."
                        wrapMode: TextEdit.Wrap
                        text: ctl.description
                        onTextChanged: if (text !== ctl.description) ctl.description = text
                    }

                    Rectangle {
                        objectName: "trivoCard"
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        implicitHeight: trivoInfo.implicitHeight + 32
                        radius: 12
                        color: Qt.rgba(AppTheme.success.r, AppTheme.success.g, AppTheme.success.b, 0.12)
                        border.color: Qt.rgba(AppTheme.success.r, AppTheme.success.g, AppTheme.success.b, 0.4)
                        ColumnLayout {
                            id: trivoInfo
                            anchors.fill: parent
                            anchors.margins: 16
                            spacing: 4
                            RowLayout {
                                spacing: 8
                                VXIcon { name: "delivery_dining"; size: 20; color: AppTheme.successText }
                                Label {
                                    text: "Доставка Trivo"
                                    font: AppTypography.labelLarge.font
                                    color: AppTheme.successText
                                }
                            }
                            Repeater {
                                model: ["• Курьеры Trivo доставят заказы", "• Электровелосипед / Муравей",
                                        "• Клиент выбирает транспорт", "• Лого и баннер → Настройки → Витрина"]
                                delegate: Label {
                                    required property string modelData
                                    Layout.fillWidth: true
                                    wrapMode: Text.Wrap
                                    text: modelData
                                    font: AppTypography.bodySmall.font
                                    color: AppTheme.current.onSurface
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
