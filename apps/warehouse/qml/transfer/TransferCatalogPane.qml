pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The transfer catalogue: the scan-or-search field and the tiles of the selected warehouse's
// products in stock. Enter in the field puts the product with that barcode into the draft.
Item {
    id: pane
    objectName: "transferCatalogPane"

    required property TransferScreenController ctl
    property real windowWidth: width
    readonly property bool compact: windowWidth < AppTheme.mediumWidth

    Connections {
        target: pane.ctl
        function onSearchCleared(refocus: bool) {
            search.clear()
            if (refocus) search.forceActiveFocus()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: pane.compact ? 12 : 16
        spacing: 12

        TextField {
            id: search
            objectName: "searchField"
            Layout.fillWidth: true
            placeholderText: "Поиск по названию или штрихкоду..."
            leftPadding: 40
            focus: pane.ctl.wide
            Component.onCompleted: if (pane.ctl.wide) forceActiveFocus()
            onTextEdited: pane.ctl.setSearchQuery(text)
            Keys.onReturnPressed: pane.ctl.scanOrSearch(text)
            Keys.onEnterPressed: pane.ctl.scanOrSearch(text)
            VXIcon {
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                name: "search"
                size: 20
                color: AppTheme.current.mutedText
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                anchors.centerIn: parent
                visible: pane.ctl.catalogueStatus === TransferScreenController.Loading
                running: visible
            }
            Label {
                anchors.centerIn: parent
                width: parent.width - 32
                visible: pane.ctl.catalogueStatus === TransferScreenController.Failed
                text: pane.ctl.catalogueError
                color: AppTheme.errorText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
            ColumnLayout {
                objectName: "noProducts"
                anchors.centerIn: parent
                visible: pane.ctl.catalogueStatus === TransferScreenController.Ready && pane.ctl.productCount === 0
                spacing: 12
                VXIcon { Layout.alignment: Qt.AlignHCenter; name: "box"; size: 56; color: AppTheme.current.mutedText }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: "Нет товаров в наличии"
                    font: AppTypography.bodyLarge.font
                    color: AppTheme.current.mutedText
                }
            }

            GridView {
                id: grid
                objectName: "productTiles"
                anchors.fill: parent
                visible: pane.ctl.catalogueStatus === TransferScreenController.Ready && pane.ctl.productCount > 0
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                // Tiles at most 180 wide from 600 up; three to a row below.
                readonly property int columns: pane.windowWidth >= AppTheme.mediumWidth ? Math.max(1, Math.ceil(width / (180 + 8))) : 3
                cellWidth: width / columns
                cellHeight: (cellWidth - 8) / 0.85 + 8
                model: pane.ctl.products
                ScrollBar.vertical: ScrollBar {}
                delegate: Item {
                    id: cell
                    required property int index
                    required property string name
                    required property string priceText
                    required property string stockText
                    required property url photoSource
                    width: grid.cellWidth
                    height: grid.cellHeight
                    WriteOffProductTile {
                        anchors.fill: parent
                        anchors.rightMargin: 8
                        anchors.bottomMargin: 8
                        name: cell.name
                        costText: cell.priceText
                        costColor: AppTheme.primaryText
                        stockText: cell.stockText
                        showCost: true
                        photoSource: cell.photoSource
                        onClicked: pane.ctl.tapProduct(cell.index)
                    }
                }
            }
        }
    }
}
