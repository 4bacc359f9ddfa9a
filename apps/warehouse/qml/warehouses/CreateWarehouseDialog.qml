pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// "Новый склад": name, group, address, floor, the GPS line and the map picker. The form object
// holds the fields and rules; wide windows put the map beside the fields, narrow ones under them.
VXDialog {
    id: root

    required property CreateWarehouseForm form
    property real windowWidth: parent ? parent.width : 800
    property real windowHeight: parent ? parent.height : 600
    readonly property bool wide: windowWidth >= 700

    signal createRequested()

    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: wide ? Math.min(900, windowWidth - 80) : Math.min(500, windowWidth - 32)
    // At most 90 % of the window; the body scrolls when it needs more.
    height: Math.min(windowHeight * 0.9, headerRow.implicitHeight + grid.implicitHeight + 96)
    padding: 0
    background: Rectangle { color: AppTheme.current.dialogBackground; radius: 20 }

    onAboutToShow: nameField.forceActiveFocus()

    component FieldLabel: Label {
        font.pixelSize: 12
        color: AppTheme.current.secondaryText
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            id: headerRow
            Layout.fillWidth: true
            Layout.margins: 16
            Layout.leftMargin: 20
            spacing: 10
            VXIcon { name: "store"; color: AppTheme.primaryText; size: 22 }
            Label {
                Layout.fillWidth: true
                text: "Новый склад"
                font.pixelSize: 18
                font.weight: Font.Bold
                color: AppTheme.current.onSurface
            }
            ToolButton {
                implicitWidth: 36
                implicitHeight: 36
                contentItem: VXIcon { name: "close"; color: AppTheme.current.mutedText; size: 18 }
                onClicked: root.close()
            }
        }

        Flickable {
            id: body
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: grid.implicitHeight + 8
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            GridLayout {
                id: grid
                x: 20
                width: body.width - 40
                columns: root.wide ? 2 : 1
                columnSpacing: 20
                rowSpacing: 12

                ColumnLayout {
                    id: fields
                    Layout.preferredWidth: root.wide ? 320 : grid.width
                    Layout.maximumWidth: root.wide ? 320 : grid.width
                    Layout.alignment: Qt.AlignTop
                    spacing: 6

                    FieldLabel { text: "Название склада *" }
                    TextField {
                        id: nameField
                        objectName: "warehouseName"
                        Layout.fillWidth: true
                        placeholderText: "Например: Склад №1"
                        text: root.form.name
                        onTextEdited: root.form.name = text
                    }

                    FieldLabel { text: "Группа"; Layout.topMargin: 6 }
                    ProgressBar {
                        visible: root.form.groupsLoading
                        Layout.fillWidth: true
                        indeterminate: true
                    }
                    ComboBox {
                        id: groupBox
                        objectName: "warehouseGroup"
                        visible: !root.form.groupsLoading && !root.form.groupsFailed
                        Layout.fillWidth: true
                        model: root.form.groupItems
                        textRole: "label"
                        valueRole: "value"
                        currentIndex: root.form.groupIndex
                        onActivated: index => root.form.chooseGroup(currentValue)
                        delegate: ItemDelegate {
                            id: choice
                            required property var modelData
                            required property int index
                            width: ListView.view ? ListView.view.width : 200
                            highlighted: groupBox.highlightedIndex === choice.index
                            contentItem: RowLayout {
                                spacing: 8
                                VXIcon {
                                    visible: choice.modelData.create
                                    name: "add"
                                    color: AppTheme.primaryText
                                    size: 16
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: choice.modelData.label
                                    color: choice.modelData.create ? AppTheme.primaryText : AppTheme.current.onSurface
                                }
                            }
                        }
                    }

                    FieldLabel { text: root.form.addressLabel; Layout.topMargin: 6 }
                    TextField {
                        objectName: "warehouseAddress"
                        Layout.fillWidth: true
                        placeholderText: "Адрес будет заполнен с карты, можно редактировать"
                        text: root.form.address
                        onTextEdited: root.form.address = text
                    }
                    Label {
                        visible: root.form.showAddressHelp
                        text: "Можете дописать: рынок, проход, ориентир"
                        font.pixelSize: 11
                        color: AppTheme.current.mutedText
                    }

                    FieldLabel { text: "Этаж / Помещение (опционально)"; Layout.topMargin: 6 }
                    TextField {
                        objectName: "warehouseFloor"
                        Layout.fillWidth: true
                        placeholderText: "2 этаж, офис 205"
                        text: root.form.floor
                        onTextEdited: root.form.floor = text
                    }

                    Label {
                        visible: root.form.locationPicked
                        Layout.topMargin: 4
                        text: root.form.gpsText
                        font.pixelSize: 12
                        font.family: "monospace"
                        color: AppTheme.primaryText
                    }
                }

                Loader {
                    id: mapLoader
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    Layout.preferredHeight: item ? (item as Item).implicitHeight : 320
                    // Built afresh at every opening, from the form's point; gone while closed.
                    function build() {
                        if (!root.visible) {
                            source = ""
                            return
                        }
                        setSource("../map/MapLocationPicker.qml", {
                            initialLatitude: root.form.hasInitialPoint ? root.form.latitude : undefined,
                            initialLongitude: root.form.hasInitialPoint ? root.form.longitude : undefined,
                            initialAddress: root.form.address
                        })
                    }
                    onLoaded: (item as MapLocationPicker).locationSelected.connect(
                        (latitude, longitude, address) =>
                            root.form.locationSelected(latitude, longitude, address ? address : ""))
                    Component.onCompleted: build()
                    Connections {
                        target: root
                        function onVisibleChanged() { mapLoader.build() }
                    }
                }
            }
        }

        DialogButtonBox {
            id: buttons
            objectName: "snackBarClearance"
            Layout.fillWidth: true
            background: null
            padding: 12
            Button { flat: true; text: "Отмена"; onClicked: root.close() }
            Button {
                objectName: "warehouseCreate"
                text: "Создать"
                icon.source: ""
                highlighted: true
                enabled: root.form.canCreate
                onClicked: root.createRequested()
            }
        }
    }
}
