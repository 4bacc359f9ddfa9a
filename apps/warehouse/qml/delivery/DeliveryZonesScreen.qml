pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The warehouse's delivery zones on the marketplace: a header with the number in force and the three
// ways to add a zone (a drawn boundary, cities, the whole country), then the zones in priority
// order with their switch and bin, or the empty state.
Rectangle {
    id: root
    objectName: "deliveryZonesScreen"
    color: AppTheme.background

    readonly property bool narrow: width < AppTheme.mediumWidth
    readonly property real pad: narrow ? 12 : 24
    property var pendingDelete: null

    DeliveryZonesScreenController {
        id: ctl
        objectName: "deliveryZonesController"
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            objectName: "zonesHeader"
            Layout.fillWidth: true
            implicitHeight: header.implicitHeight + 2 * root.pad
            color: AppTheme.current.surface
            ColumnLayout {
                id: header
                anchors.fill: parent
                anchors.margins: root.pad
                spacing: 12
                RowLayout {
                    spacing: 12
                    VXIcon { name: "map"; size: 28; color: AppTheme.primaryText }
                    ColumnLayout {
                        spacing: 0
                        Label {
                            text: "Зоны доставки"
                            font: AppTypography.headlineSmall.font
                            color: AppTheme.current.onSurface
                        }
                        Label {
                            objectName: "activeCountLabel"
                            text: ctl.activeCount + " активных зон"
                            font: AppTypography.bodyMedium.font
                            color: AppTheme.current.mutedText
                        }
                    }
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    ZoneAddChip {
                        label: "По границам (полигон)"
                        icon: "polyline"
                        tint: AppTheme.buttonGradientEnd  // the theme's violet, for the polygon kind
                        enabled: ctl.canAdd && !ctl.busy
                        onActivated: polygonDialog.start()
                    }
                    ZoneAddChip {
                        label: "По городу"
                        icon: "location_city"
                        tint: AppTheme.success  // the city kind's green
                        enabled: ctl.canAdd && !ctl.busy
                        onActivated: cityDialog.open()
                    }
                    ZoneAddChip {
                        label: "Вся страна"
                        icon: "public"
                        tint: AppTheme.orange  // the country kind's orange
                        enabled: ctl.canAdd && !ctl.busy
                        onActivated: countryDialog.open()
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

            ListView {
                objectName: "zonesList"
                anchors.fill: parent
                anchors.leftMargin: root.pad
                anchors.rightMargin: root.pad
                visible: !ctl.loading && ctl.zones.length > 0
                clip: true
                spacing: 10
                topMargin: 12
                bottomMargin: 24
                model: ctl.zones
                ScrollBar.vertical: ScrollBar {}
                delegate: ZoneTile {
                    id: tile
                    required property var modelData
                    width: ListView.view.width
                    zone: tile.modelData
                    busy: ctl.busy
                    onToggleRequested: ctl.toggleZone(tile.modelData.id)
                    onDeleteRequested: {
                        root.pendingDelete = tile.modelData;
                        deleteDialog.open();
                    }
                }
            }

            Column {
                objectName: "emptyState"
                anchors.centerIn: parent
                width: parent.width - 2 * root.pad
                visible: !ctl.loading && ctl.zones.length === 0
                spacing: 12
                VXIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "map"
                    size: 72
                    color: Qt.rgba(AppTheme.current.onSurface.r, AppTheme.current.onSurface.g, AppTheme.current.onSurface.b, 0.25)
                }
                Label {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "Нет зон доставки"
                    font: AppTypography.bodyLarge.font
                    color: AppTheme.current.onSurface
                }
                Label {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "Добавьте зону чтобы клиенты могли\nзаказать доставку через Trivo"
                    font: AppTypography.bodyMedium.font
                    color: AppTheme.current.mutedText
                }
            }
        }
    }

    VXDialog {
        id: deleteDialog
        objectName: "deleteZoneDialog"
        maxWidth: 400
        title: "Удалить зону?"
        closePolicy: Popup.CloseOnEscape

        Label {
            width: parent.width
            wrapMode: Text.Wrap
            text: root.pendingDelete ? "Зона \"" + root.pendingDelete.name + "\" будет удалена." : ""
            color: AppTheme.current.onSurface
        }
        footer: RowLayout {
            spacing: 8
            Item { Layout.fillWidth: true }
            Button {
                text: "Отмена"
                flat: true
                onClicked: deleteDialog.close()
            }
            Button {
                objectName: "confirmDeleteButton"
                Layout.rightMargin: 8
                text: "Удалить"
                highlighted: true
                Material.accent: AppTheme.error
                onClicked: {
                    ctl.deleteZone(root.pendingDelete.id);
                    deleteDialog.close();
                }
            }
        }
    }

    ZoneCountryDialog {
        id: countryDialog
        ctl: ctl
    }
    ZoneCityDialog {
        id: cityDialog
        ctl: ctl
    }
    ZonePolygonDialog {
        id: polygonDialog
        ctl: ctl
        tileTemplate: ctl.zoneTileTemplate
    }
}
