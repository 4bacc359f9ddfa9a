pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// "Каталог Trivo": which products of the warehouse the marketplace offers. Everything shown comes
// from TrivoCatalogScreenController; the storefront editor of a product opens over the whole page.
Rectangle {
    id: root
    objectName: "trivoCatalogScreen"
    color: AppTheme.background

    readonly property bool narrow: width < AppTheme.mediumWidth
    readonly property real pad: narrow ? 12 : 24
    // The storefront's accent.
    readonly property color accent: AppTheme.storefrontAccent

    TrivoCatalogScreenController {
        id: ctl
        objectName: "trivoCatalogCtl"
    }

    function askEnableAll() {
        enableDialog.ask(ctl.enableAllText)
    }
    function askDisableAll() {
        disableDialog.ask("Все товары будут скрыты из каталога Trivo.")
    }

    function openEditor(row: int) {
        const editor = ctl.editorFor(row)
        if (editor) editorPage.setSource("TrivoProductEditorDialog.qml", { editor: editor, accent: root.accent })
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: root.pad
        anchors.rightMargin: root.pad
        anchors.topMargin: root.pad
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            NavGlyph {
                image: "trivo_logo"
                size: 40
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: "Каталог Trivo"
                    elide: Text.ElideRight
                    font: AppTypography.headlineSmall.font
                    color: AppTheme.current.onSurface
                }
                Label {
                    objectName: "countLine"
                    Layout.fillWidth: true
                    text: ctl.countLine
                    elide: Text.ElideRight
                    font: AppTypography.bodyMedium.font
                    color: AppTheme.current.mutedText
                }
            }
            RoundButton {
                id: menuButton
                objectName: "catalogMenuButton"
                flat: true
                enabled: !ctl.loading && !ctl.bulkBusy
                implicitWidth: 44
                implicitHeight: 44
                onClicked: menu.open()
                contentItem: VXIcon { name: "more_vert"; size: 22; color: AppTheme.current.onSurface }

                Menu {
                    id: menu
                    y: menuButton.height
                    MenuItem {
                        objectName: "enableAllItem"
                        text: "Включить все"
                        icon.width: 0
                        leftPadding: 44
                        onTriggered: root.askEnableAll()
                        VXIcon {
                            x: 14
                            anchors.verticalCenter: parent.verticalCenter
                            name: "check_circle"
                            size: 20
                            color: root.accent
                        }
                    }
                    MenuItem {
                        objectName: "disableAllItem"
                        text: "Выключить все"
                        leftPadding: 44
                        onTriggered: root.askDisableAll()
                        VXIcon {
                            x: 14
                            anchors.verticalCenter: parent.verticalCenter
                            name: "cancel"
                            size: 20
                            color: AppTheme.errorText
                        }
                    }
                }
            }
        }

        GridLayout {
            Layout.fillWidth: true
            columns: root.narrow ? 1 : 2
            columnSpacing: 12
            rowSpacing: 8

            TextField {
                objectName: "catalogSearch"
                Layout.fillWidth: true
                placeholderText: "Поиск товаров..."
                leftPadding: 40
                text: ctl.searchText
                onTextEdited: ctl.setSearchText(text)
                VXIcon {
                    anchors.left: parent.left
                    anchors.leftMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    name: "search"
                    size: 20
                    color: AppTheme.current.mutedText
                }
            }
            InventoryChip {
                objectName: "onlyEnabledChip"
                text: "Только включённые"
                selected: ctl.onlyEnabled
                onClicked: ctl.setOnlyEnabled(!ctl.onlyEnabled)
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                anchors.centerIn: parent
                visible: ctl.loading
                running: visible
            }

            ColumnLayout {
                objectName: "catalogEmpty"
                anchors.centerIn: parent
                width: parent.width
                visible: ctl.emptyText !== ""
                spacing: 8
                VXIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "inventory_2"
                    size: 64
                    color: AppTheme.current.mutedText
                }
                Label {
                    objectName: "emptyText"
                    Layout.alignment: Qt.AlignHCenter
                    text: ctl.emptyText
                    font: AppTypography.bodyLarge.font
                    color: AppTheme.current.mutedText
                }
            }

            ListView {
                id: list
                objectName: "catalogList"
                anchors.fill: parent
                visible: !ctl.loading
                clip: true
                spacing: 8
                bottomMargin: root.pad
                boundsBehavior: Flickable.StopAtBounds
                model: ctl.products
                ScrollBar.vertical: ScrollBar {}

                delegate: TrivoCatalogTile {
                    required property int index
                    width: list.width
                    accent: root.accent
                    onToggleRequested: ctl.togglePublic(index)
                    onOpenRequested: root.openEditor(index)
                }
            }
        }
    }

    TrivoConfirmDialog {
        id: enableDialog
        objectName: "enableAllDialog"
        title: "Включить все товары?"
        confirmText: "Включить все"
        onAccepted: ctl.enableAll()
    }

    TrivoConfirmDialog {
        id: disableDialog
        objectName: "disableAllDialog"
        title: "Выключить все товары?"
        confirmText: "Выключить все"
        destructive: true
        onAccepted: ctl.disableAll()
    }

    // The storefront editor of one product, over the whole page while it is open.
    Loader {
        id: editorPage
        objectName: "editorPage"
        anchors.fill: parent
        z: 10
        onLoaded: (item as TrivoProductEditorDialog).closed.connect(() => editorPage.source = "")
    }
}
