pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// "Столы & QR-коды": the café's tables as cards (zone, seats, QR picture, delete) and a button to add
// one. The list lasts while the screen is shown.
Rectangle {
    id: root
    objectName: "kitchenTablesScreen"
    color: AppTheme.background

    // The grid goes to four columns from here.
    readonly property int wideFrom: 800
    readonly property bool wide: width >= wideFrom
    readonly property real pad: width < AppTheme.mediumWidth ? 16 : 24

    KitchenTablesScreenController {
        id: ctl
        objectName: "kitchenTablesController"
    }

    component TableCard: VXCard {
        id: card
        required property var modelData
        required property int index
        required property real cardWidth
        signal qrRequested()
        signal deleteRequested()
        objectName: "tableCard"
        Layout.preferredWidth: cardWidth
        Layout.preferredHeight: cardWidth / 1.1
        padding: 14
        ColumnLayout {
            anchors.fill: parent
            spacing: 4
            RowLayout {
                Layout.fillWidth: true
                spacing: 4
                Label {
                    objectName: "tableName"
                    Layout.fillWidth: true
                    text: card.modelData.name
                    elide: Text.ElideRight
                    font.family: AppTypography.bodyLarge.font.family
                    font.pixelSize: AppTypography.bodyLarge.font.pixelSize
                    font.bold: true
                    color: AppTheme.current.onSurface
                }
                ToolButton {
                    objectName: "showQrButton"
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40
                    ToolTip.text: "Показать QR-код"
                    ToolTip.visible: hovered
                    contentItem: VXIcon {
                        name: "qr_code_2"
                        size: 22
                        color: AppTheme.primaryText
                    }
                    onClicked: card.qrRequested()
                }
            }
            Label {
                Layout.fillWidth: true
                text: card.modelData.zoneText
                elide: Text.ElideRight
                font: AppTypography.bodyMedium.font
                color: AppTheme.current.secondaryText
            }
            Label {
                Layout.fillWidth: true
                text: card.modelData.seatsText
                elide: Text.ElideRight
                font: AppTypography.bodyMedium.font
                color: AppTheme.current.secondaryText
            }
            Item { Layout.fillHeight: true }
            Button {
                objectName: "deleteTableButton"
                Layout.alignment: Qt.AlignRight
                text: "Удалить"
                flat: true
                font.capitalization: Font.MixedCase
                Material.foreground: AppTheme.errorText
                onClicked: card.deleteRequested()
            }
        }
    }

    Flickable {
        id: flick
        objectName: "tablesPage"
        anchors.fill: parent
        clip: true
        contentWidth: width
        // Room under the last row for the floating button.
        contentHeight: content.implicitHeight + 2 * root.pad + 72
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            x: root.pad
            y: root.pad
            width: flick.width - 2 * root.pad
            spacing: 16

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Label {
                    Layout.fillWidth: true
                    text: "Столы & QR-коды"
                    wrapMode: Text.WordWrap
                    font: AppTypography.headlineMedium.font
                    color: AppTheme.current.onSurface
                }
                Label {
                    Layout.fillWidth: true
                    text: "Управление рассадкой гостей и генерация статических QR-кодов для вызова официанта или заказа"
                    wrapMode: Text.WordWrap
                    font: AppTypography.bodyMedium.font
                    color: AppTheme.current.secondaryText
                }
            }

            GridLayout {
                id: grid
                objectName: "tablesGrid"
                Layout.fillWidth: true
                columns: root.wide ? 4 : 2
                columnSpacing: 12
                rowSpacing: 12
                readonly property real cardWidth: (content.width - (columns - 1) * columnSpacing) / columns
                Repeater {
                    model: ctl.tables
                    TableCard {
                        id: tableCard
                        cardWidth: grid.cardWidth
                        onQrRequested: qrDialog.show(tableCard.modelData.name, tableCard.modelData.zoneText)
                        onDeleteRequested: deleteDialog.ask(tableCard.index)
                    }
                }
            }
        }
    }

    KitchenAddButton {
        objectName: "addTableFab"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: root.pad
        anchors.bottomMargin: root.pad
        text: "Добавить стол"
        onClicked: addDialog.open()
    }

    KitchenTablesAddDialog {
        id: addDialog
        ctl: ctl
    }

    KitchenTablesQrDialog {
        id: qrDialog
        ctl: ctl
    }

    KitchenDeleteDialog {
        id: deleteDialog
        objectName: "deleteTableDialog"
        title: "Удалить стол"
        question: "Вы уверены, что хотите удалить этот стол из конфигурации?"
        onConfirmed: position => ctl.deleteTable(position)
    }
}
