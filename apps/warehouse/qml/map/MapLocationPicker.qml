pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The map panel of a form on which the user marks a warehouse's place. MapLocationPickerState
// holds every rule; this file only lays out and binds.
Item {
    id: root

    property var initialLatitude
    property var initialLongitude
    property var initialAddress
    // Tests and demos give their own addresses; otherwise the configured ones are used.
    property url tileBaseUrl
    property url geocodingBaseUrl
    readonly property alias controller: pickerState
    readonly property bool compact: (Window.width > 0 ? Window.width : width) < AppTheme.mediumWidth

    signal locationSelected(double latitude, double longitude, var address)

    implicitHeight: compact ? mapBox.height + 10 + compactSearch.implicitHeight : mapBox.height

    readonly property color accent: AppTheme.primaryText
    readonly property color surface: AppTheme.current.surface

    MapLocationPickerState {
        id: pickerState
        initialLatitude: root.initialLatitude
        initialLongitude: root.initialLongitude
        initialAddress: root.initialAddress
        tileBaseUrl: root.tileBaseUrl
        geocodingBaseUrl: root.geocodingBaseUrl
        onLocationSelected: (latitude, longitude, address) => root.locationSelected(latitude, longitude, address)
        onMoveCamera: (latitude, longitude, zoom) => root.moveCamera(latitude, longitude, zoom)
    }

    // A camera move asked for before the map has its size (at start) waits for the size.
    property var pendingCamera: null
    function moveCamera(latitude, longitude, zoom) {
        if (map.width > 0 && map.height > 0) {
            root.pendingCamera = null
            map.moveTo(latitude, longitude, zoom)
        } else {
            root.pendingCamera = { latitude: latitude, longitude: longitude, zoom: zoom }
        }
    }
    function applyPendingCamera() {
        if (root.pendingCamera && map.width > 0 && map.height > 0)
            moveCamera(root.pendingCamera.latitude, root.pendingCamera.longitude, root.pendingCamera.zoom)
    }

    // The search field and its results; it reaches nothing outside itself but the picker it is given.
    component SearchBar: Column {
        id: bar
        required property MapLocationPickerState picker
        spacing: 0

        Rectangle {
            width: bar.width
            height: 44
            radius: 12
            color: AppTheme.current.surface
            border.color: field.activeFocus ? AppTheme.primaryText : AppTheme.current.outline
            border.width: field.activeFocus ? 1.5 : 1

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 8
                spacing: 8
                VXIcon { name: "search"; color: AppTheme.current.mutedText; size: 18 }
                TextField {
                    id: field
                    Layout.fillWidth: true
                    background: null
                    placeholderText: "Поиск адреса в Бишкеке..."
                    color: AppTheme.foreground
                    text: bar.picker.searchText
                    onTextEdited: bar.picker.onSearchChanged(text)
                    onPressed: bar.picker.showResults()
                    onActiveFocusChanged: if (activeFocus) bar.picker.showResults()
                }
                VXSpinner {
                    visible: bar.picker.searching
                    width: 16
                    height: 16
                    color: AppTheme.primaryText
                }
                ToolButton {
                    visible: !bar.picker.searching && field.text.length > 0
                    implicitWidth: 32
                    implicitHeight: 32
                    contentItem: VXIcon { name: "close"; color: AppTheme.current.mutedText; size: 16 }
                    onClicked: bar.picker.clearSearch()
                }
            }
        }

        Rectangle {
            visible: bar.picker.resultsShown && bar.picker.results.length > 0
            width: bar.width
            height: Math.min(200, list.contentHeight)
            radius: 12
            color: AppTheme.current.surface
            border.color: AppTheme.current.outline

            ListView {
                id: list
                anchors.fill: parent
                anchors.margins: 1
                clip: true
                model: bar.picker.results
                boundsBehavior: Flickable.StopAtBounds
                delegate: ItemDelegate {
                    id: row
                    required property var modelData
                    required property int index
                    width: ListView.view.width
                    height: 52
                    onClicked: bar.picker.selectSearchResult(row.index)
                    contentItem: RowLayout {
                        spacing: 10
                        VXIcon { name: "place"; color: AppTheme.primaryText; size: 18 }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 1
                            Label {
                                Layout.fillWidth: true
                                text: row.modelData.title
                                font.weight: Font.DemiBold
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                color: AppTheme.foreground
                            }
                            Label {
                                Layout.fillWidth: true
                                visible: row.modelData.subtitle.length > 0
                                text: row.modelData.subtitle
                                font.pixelSize: 12
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                color: AppTheme.current.mutedText
                            }
                        }
                    }
                    Rectangle {
                        visible: row.index > 0
                        width: parent.width
                        height: 1
                        color: AppTheme.current.dividerColor
                    }
                }
            }
        }
    }

    Rectangle {
        id: mapBox
        width: root.width
        height: root.compact ? 260 : 320
        radius: 14
        clip: true
        color: AppTheme.current.surfaceContainerHighest

        TileMapView {
            id: map
            anchors.fill: parent
            tileBaseUrl: pickerState.tileBaseUrl
            onTapped: (latitude, longitude) => pickerState.onMapTap(latitude, longitude)
            onWidthChanged: root.applyPendingCamera()
            onHeightChanged: root.applyPendingCamera()
        }

        // Without a tile address the map cannot draw: say so instead of an empty box.
        Column {
            objectName: "mapNotConfigured"
            visible: !pickerState.mapConfigured
            anchors.centerIn: parent
            // Above the pin when a point is marked.
            anchors.verticalCenterOffset: pickerState.hasPoint ? -64 : -16
            spacing: 6
            VXIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "map"
                color: AppTheme.current.mutedText
                size: 32
            }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Карта не настроена"
                font: AppTypography.labelLarge.font
                color: AppTheme.current.mutedText
            }
        }

        MapPin {
            visible: pickerState.hasPoint
            // The revision ties the binding to every move, zoom and resize of the map.
            readonly property point spot: map.viewRevision >= 0
                                          ? map.positionOf(pickerState.latitude, pickerState.longitude)
                                          : Qt.point(0, 0)
            x: spot.x - width / 2
            y: spot.y - height / 2
        }

        // Zoom buttons: the desktop has no pinch.
        Column {
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.rightMargin: 12
            anchors.topMargin: root.compact ? 12 : 64
            spacing: 6
            Repeater {
                model: [{ icon: "add", step: 1 }, { icon: "remove", step: -1 }]
                delegate: Rectangle {
                    id: zoomButton
                    required property var modelData
                    width: 32
                    height: 32
                    radius: 8
                    color: Qt.rgba(root.surface.r, root.surface.g, root.surface.b, 0.9)
                    VXIcon { anchors.centerIn: parent; name: zoomButton.modelData.icon; color: AppTheme.foreground; size: 16 }
                    MouseArea { anchors.fill: parent; onClicked: map.zoomBy(zoomButton.modelData.step) }
                }
            }
        }

        SearchBar {
            visible: !root.compact
            picker: pickerState
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: 10
            anchors.topMargin: 10
            anchors.rightMargin: 60
            z: 2
        }

        Rectangle {  // my location
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 12
            width: 40
            height: 40
            radius: 10
            color: Qt.rgba(root.surface.r, root.surface.g, root.surface.b, 0.9)
            border.color: AppTheme.overlayBorder

            VXIcon {
                size: 20
                anchors.centerIn: parent
                visible: !pickerState.locating
                name: "my_location"
                color: root.accent
            }
            VXSpinner {
                anchors.centerIn: parent
                visible: pickerState.locating
                width: 18
                height: 18
                color: root.accent
            }
            MouseArea {
                anchors.fill: parent
                enabled: !pickerState.locating
                onClicked: pickerState.goToMyLocation()
            }
        }

        Rectangle {  // address lookup badge
            visible: pickerState.lookingUp
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.margins: 12
            width: badgeRow.implicitWidth + 20
            height: 30
            radius: 15
            color: Qt.rgba(root.surface.r, root.surface.g, root.surface.b, 0.92)
            Row {
                id: badgeRow
                anchors.centerIn: parent
                spacing: 8
                VXSpinner { width: 14; height: 14; color: root.accent; anchors.verticalCenter: parent.verticalCenter }
                Label { text: "Определяю адрес..."; font.pixelSize: 12; color: AppTheme.foreground }
            }
        }

        Rectangle {  // hint while nothing is marked
            visible: !pickerState.hasPoint
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 12
            anchors.rightMargin: 60
            anchors.bottomMargin: 12
            height: hintRow.implicitHeight + 16
            radius: 10
            color: Qt.rgba(root.surface.r, root.surface.g, root.surface.b, 0.92)
            RowLayout {
                id: hintRow
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                spacing: 8
                VXIcon { name: "touch_app"; color: root.accent; size: 18 }
                Label {
                    Layout.fillWidth: true
                    text: "Нажмите на карту, чтобы указать локацию склада"
                    wrapMode: Text.WordWrap
                    font.pixelSize: 12
                    color: AppTheme.foreground
                }
            }
        }
    }

    SearchBar {
        id: compactSearch
        visible: root.compact
        picker: pickerState
        anchors.top: mapBox.bottom
        anchors.topMargin: 10
        width: root.width
    }
}
