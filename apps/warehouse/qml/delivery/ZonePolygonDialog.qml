import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The boundary editor: the map with the marketplace's served areas in red and the drawn boundary
// (blue while every point lies in them, orange otherwise), and the zone's form. A tap on the map
// adds a point, a tap on a numbered point removes it. Below 600 px the map goes above the form.
VXDialog {
    id: dialog
    objectName: "polygonZoneDialog"

    required property DeliveryZonesScreenController ctl
    required property string tileTemplate
    property ZonePolygonEditorController editor: null

    maxWidth: 850
    sideMargin: 8
    height: Math.min(parent ? parent.height - 16 : 650, 650)
    padding: 0
    closePolicy: Popup.CloseOnEscape

    readonly property bool stacked: width < AppTheme.mediumWidth
    readonly property bool valid: fee.error === "" && freeFrom.error === "" && minOrder.error === ""
                                  && minutes.error === ""

    function start() {
        editor = ctl.newPolygonEditor();
        nameField.text = "Новая зона";
        fee.text = "100";
        freeFrom.text = "500";
        minOrder.text = "0";
        minutes.text = "60";
        map.moveTo(editor.centerLatitude, editor.centerLongitude, 12);
        open();
    }

    Connections {
        target: dialog.editor
        function onMoveMap(latitude: real, longitude: real, zoom: int) {
            map.moveTo(latitude, longitude, zoom);
        }
    }

    GridLayout {
        anchors.fill: parent
        columns: dialog.stacked ? 1 : 2
        rowSpacing: 0
        columnSpacing: 0

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 3
            Layout.minimumHeight: dialog.stacked ? 260 : 0
            clip: true

            TileMapView {
                id: map
                objectName: "zoneMap"
                anchors.fill: parent
                tileUrlTemplate: dialog.tileTemplate
                overlays: dialog.editor ? dialog.editor.overlays : []
                markers: dialog.editor ? dialog.editor.markers : []
                onTapped: (latitude, longitude) => { if (dialog.editor) dialog.editor.addPoint(latitude, longitude); }
                onMarkerTapped: index => { if (dialog.editor) dialog.editor.removePoint(index); }
            }
            Label {
                anchors.centerIn: parent
                visible: dialog.tileTemplate === ""
                text: "Карта не настроена"
                color: AppTheme.current.mutedText
            }
            Rectangle {
                objectName: "mapHint"
                x: 8
                y: 8
                width: Math.min(parent.width - 16, hint.implicitWidth + 16)
                height: hint.implicitHeight + 12
                radius: 8
                color: Qt.rgba(AppTheme.current.surface.r, AppTheme.current.surface.g, AppTheme.current.surface.b, 0.9)
                Label {
                    id: hint
                    anchors.centerIn: parent
                    width: parent.width - 16
                    wrapMode: Text.Wrap
                    text: "Нажимайте на карту для добавления точек границы.\nНажмите на маркер точки для её удаления."
                    font: AppTypography.labelSmall.font
                    color: AppTheme.current.onSurface
                }
            }
            BusyIndicator {
                anchors.centerIn: parent
                running: dialog.editor !== null && dialog.editor.loading
                visible: running
            }
            Rectangle {
                id: banner
                objectName: "ecosystemBanner"
                readonly property bool failed: dialog.editor !== null && dialog.editor.loadError !== ""
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 8
                visible: dialog.editor !== null && !dialog.editor.within
                height: bannerRow.implicitHeight + 16
                radius: 8
                color: banner.failed ? AppTheme.error : AppTheme.warning
                RowLayout {
                    id: bannerRow
                    anchors.fill: parent
                    anchors.margins: 8
                    spacing: 8
                    VXIcon {
                        name: banner.failed ? "error" : "warning"
                        size: 20
                        color: AppTheme.onAccent
                    }
                    Label {
                        objectName: "ecosystemBannerText"
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        color: AppTheme.onAccent
                        font: AppTypography.labelMedium.font
                        text: !dialog.editor ? "" : dialog.editor.loadError !== ""
                            ? "Ошибка загрузки ограничений экосистемы: " + dialog.editor.loadError
                            : "Часть границы вашей зоны выходит за разрешенные пределы экосистемы (красный контур). Пожалуйста, скорректируйте точки."
                    }
                }
            }
        }

        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: !dialog.stacked
            Layout.preferredWidth: 2
            Layout.preferredHeight: dialog.stacked ? Math.min(form.implicitHeight + 32, dialog.height * 0.55) : -1
            contentWidth: availableWidth
            ColumnLayout {
                id: form
                width: parent.width - 32
                x: 16
                y: 16
                spacing: 10

                RowLayout {
                    spacing: 8
                    VXIcon { name: "polyline"; size: 22; color: AppTheme.infoText }
                    Label {
                        text: "Границы доставки"
                        font: AppTypography.headlineSmall.font
                        color: AppTheme.current.onSurface
                    }
                }
                Label { text: "Название зоны"; font: AppTypography.labelMedium.font; color: AppTheme.current.mutedText }
                TextField {
                    id: nameField
                    objectName: "zoneNameField"
                    Layout.fillWidth: true
                    selectByMouse: true
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    Label {
                        objectName: "pointCount"
                        Layout.fillWidth: true
                        text: "Точек границы: " + (dialog.editor ? dialog.editor.pointCount : 0)
                        color: AppTheme.current.onSurface
                    }
                    ToolButton {
                        objectName: "undoPointButton"
                        visible: dialog.editor !== null && dialog.editor.pointCount > 0
                        onClicked: dialog.editor.undo()
                        contentItem: VXIcon { name: "undo"; size: 20; color: AppTheme.current.onSurface }
                    }
                    ToolButton {
                        objectName: "clearPointsButton"
                        visible: dialog.editor !== null && dialog.editor.pointCount > 0
                        onClicked: dialog.editor.clear()
                        contentItem: VXIcon { name: "delete_sweep"; size: 20; color: AppTheme.errorText }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    ZoneNumberField {
                        id: fee
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        label: "Стоимость"
                        suffix: "сом"
                        error: dialog.ctl.moneyError(text)
                    }
                    ZoneNumberField {
                        id: freeFrom
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        label: "Бесплатно от"
                        suffix: "сом"
                        error: dialog.ctl.moneyError(text)
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    ZoneNumberField {
                        id: minOrder
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        label: "Мин. заказ"
                        suffix: "сом"
                        error: dialog.ctl.moneyError(text)
                    }
                    ZoneNumberField {
                        id: minutes
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        label: "Время"
                        suffix: "мин"
                        error: dialog.ctl.minutesError(text)
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.bottomMargin: 16
                    spacing: 8
                    Item { Layout.fillWidth: true }
                    Button {
                        objectName: "polygonCancelButton"
                        text: "Отмена"
                        flat: true
                        onClicked: dialog.close()
                    }
                    Button {
                        objectName: "polygonSaveButton"
                        text: "Сохранить"
                        highlighted: true
                        enabled: dialog.editor !== null && dialog.editor.canSave && dialog.valid && !dialog.ctl.busy
                        onClicked: if (dialog.ctl.savePolygonZone(dialog.editor, nameField.text, fee.text, freeFrom.text,
                                                                  minOrder.text, minutes.text)) dialog.close()
                    }
                }
            }
        }
    }
}
