pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The write-off catalogue: title, search, the tiles of the selected warehouse's products.
Item {
    id: pane
    objectName: "writeOffCatalogPane"

    required property WriteOffScreenController ctl
    property real windowWidth: width
    readonly property bool compact: windowWidth < AppTheme.mediumWidth

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: pane.compact ? 12 : 20
        spacing: 12

        Label {
            text: "Списание"
            font: AppTypography.headlineSmall.font
            color: AppTheme.current.onSurface
        }

        TextField {
            id: search
            objectName: "searchField"
            Layout.fillWidth: true
            placeholderText: "Поиск товара по названию или штрихкоду..."
            leftPadding: 40
            onTextEdited: pane.ctl.setSearchQuery(text)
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
                visible: pane.ctl.catalogueStatus === WriteOffScreenController.Loading
                running: visible
            }
            Label {
                anchors.centerIn: parent
                width: parent.width - 32
                visible: pane.ctl.catalogueStatus === WriteOffScreenController.Failed
                text: pane.ctl.catalogueError
                color: AppTheme.errorText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
            ColumnLayout {
                objectName: "noProducts"
                anchors.centerIn: parent
                visible: pane.ctl.catalogueStatus === WriteOffScreenController.Ready && pane.ctl.productCount === 0
                spacing: 12
                VXIcon { Layout.alignment: Qt.AlignHCenter; name: "box"; size: 56; color: AppTheme.current.mutedText }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: "Нет товаров"
                    font: AppTypography.bodyLarge.font
                    color: AppTheme.current.mutedText
                }
            }

            GridView {
                id: grid
                objectName: "productTiles"
                anchors.fill: parent
                visible: pane.ctl.catalogueStatus === WriteOffScreenController.Ready && pane.ctl.productCount > 0
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                readonly property int columns: pane.windowWidth >= AppTheme.mediumWidth ? Math.max(1, Math.ceil(width / (220 + 8))) : 3
                cellWidth: width / columns
                cellHeight: (cellWidth - 8) / 0.85 + 8
                model: pane.ctl.products
                ScrollBar.vertical: ScrollBar {}
                delegate: Item {
                    id: cell
                    required property int index
                    required property string name
                    required property string costText
                    required property string stockText
                    required property bool stockOk
                    required property bool inList
                    required property url photoSource
                    width: grid.cellWidth
                    height: grid.cellHeight
                    WriteOffProductTile {
                        anchors.fill: parent
                        anchors.rightMargin: 8
                        anchors.bottomMargin: 8
                        name: cell.name
                        costText: cell.costText
                        stockText: cell.stockText
                        stockOk: cell.stockOk
                        inList: cell.inList
                        showCost: pane.ctl.owner
                        photoSource: cell.photoSource
                        onClicked: pane.ctl.tapProduct(cell.index)
                    }
                }
            }
        }
    }
}
