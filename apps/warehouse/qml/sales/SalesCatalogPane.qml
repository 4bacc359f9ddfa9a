pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The product side of the sale catalogue: the order chip, the search mode and field, the tiles.
Item {
    id: pane
    objectName: "salesCatalogPane"

    required property SalesScreenController ctl
    // The window's width decides the search row and the grid's columns.
    property real windowWidth: width

    function focusSearch() { search.forceActiveFocus() }

    ColumnLayout {
        anchors.fill: parent
        spacing: 10

        Button {
            id: sortChip
            objectName: "sortChip"
            Layout.alignment: Qt.AlignRight
            flat: true
            leftPadding: 10
            rightPadding: 6
            onClicked: sortMenu.open()
            background: Rectangle {
                implicitHeight: 36
                radius: 18
                color: AppTheme.current.chipBackground
                border.color: AppTheme.current.chipBorderColor
            }
            contentItem: Row {
                spacing: 4
                VXIcon { name: "sort"; size: 18; color: AppTheme.current.onSurface; anchors.verticalCenter: parent.verticalCenter }
                Label {
                    text: pane.ctl.sortLabel
                    font: AppTypography.labelMedium.font
                    color: AppTheme.current.onSurface
                    anchors.verticalCenter: parent.verticalCenter
                }
                VXIcon { name: "drop_down"; size: 18; color: AppTheme.current.mutedText; anchors.verticalCenter: parent.verticalCenter }
            }
            Menu {
                id: sortMenu
                y: sortChip.height + 4
                Repeater {
                    model: pane.ctl.sortItems
                    MenuItem {
                        id: sortItem
                        required property var modelData
                        text: modelData.label
                        checkable: true
                        checked: modelData.selected
                        onTriggered: pane.ctl.setSort(sortItem.modelData.sort)
                    }
                }
            }
        }

        GridLayout {
            Layout.fillWidth: true
            // The field goes under the modes when its hint would be cut beside them.
            readonly property bool hintFits: width - modes.Layout.preferredWidth - columnSpacing
                                             >= search.leftPadding + hintMetrics.advanceWidth + search.rightPadding
            columns: pane.windowWidth < AppTheme.mediumWidth || !hintFits ? 1 : 2
            rowSpacing: 8
            columnSpacing: 10

            TextMetrics { id: hintMetrics; font: search.font; text: search.placeholderText }

            Rectangle {
                id: modes
                objectName: "searchModes"
                Layout.preferredWidth: 240
                Layout.preferredHeight: 42
                radius: 10
                color: AppTheme.current.surfaceContainerHighest
                Row {
                    anchors.fill: parent
                    anchors.margins: 3
                    Repeater {
                        model: [{ "label": "Название", "icon": "title" }, { "label": "Штрихкод", "icon": "qr" }]
                        AbstractButton {
                            id: segment
                            required property int index
                            required property var modelData
                            readonly property bool current: pane.ctl.searchType === index
                            width: parent.width / 2
                            height: parent.height
                            onClicked: pane.ctl.setSearchType(segment.index)
                            background: Rectangle {
                                radius: 8
                                color: segment.current ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.1)
                                                       : AppTheme.transparent
                            }
                            contentItem: Row {
                                spacing: 6
                                leftPadding: (segment.width - implicitWidth) / 2
                                VXIcon {
                                    name: segment.modelData.icon
                                    size: 16
                                    color: segment.current ? AppTheme.primaryText : AppTheme.current.mutedText
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                                Label {
                                    text: segment.modelData.label
                                    font: AppTypography.labelMedium.font
                                    color: segment.current ? AppTheme.primaryText : AppTheme.current.mutedText
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                            }
                        }
                    }
                }
            }

            TextField {
                id: search
                objectName: "salesSearchField"
                Layout.fillWidth: true
                placeholderText: pane.ctl.searchHint
                leftPadding: 40
                rightPadding: clear.visible ? 40 : 12
                text: pane.ctl.searchQuery
                onTextEdited: pane.ctl.setSearchQuery(text)
                onAccepted: pane.ctl.scanOrSearch(text)
                VXIcon {
                    anchors.left: parent.left
                    anchors.leftMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    name: "search"
                    size: 20
                    color: AppTheme.current.mutedText
                }
                ToolButton {
                    id: clear
                    objectName: "clearSearch"
                    visible: search.text.length > 0
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 36
                    height: 36
                    onClicked: pane.ctl.clearSearch()
                    contentItem: Item {
                        VXIcon { anchors.centerIn: parent; name: "close"; size: 18; color: AppTheme.current.mutedText }
                    }
                }
                Connections {
                    target: pane.ctl
                    function onSearchChanged() {
                        if (search.text !== pane.ctl.searchQuery) search.text = pane.ctl.searchQuery
                    }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                anchors.centerIn: parent
                visible: pane.ctl.productStatus === SalesScreenController.Loading
                running: visible
            }
            Label {
                objectName: "noProducts"
                anchors.centerIn: parent
                visible: pane.ctl.productStatus === SalesScreenController.Ready && pane.ctl.productCount === 0
                text: "Товары не найдены"
                font: AppTypography.bodyLarge.font
                color: AppTheme.current.mutedText
            }
            GridView {
                id: grid
                objectName: "productTiles"
                anchors.fill: parent
                visible: pane.ctl.productStatus === SalesScreenController.Ready && pane.ctl.productCount > 0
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
                    required property string priceText
                    required property string stockText
                    required property bool stockOk
                    required property url photoSource
                    width: grid.cellWidth
                    height: grid.cellHeight
                    SalesTile {
                        anchors.fill: parent
                        anchors.rightMargin: 8
                        anchors.bottomMargin: 8
                        name: cell.name
                        priceText: cell.priceText
                        badgeText: cell.stockText
                        badgeOk: cell.stockOk
                        photoSource: cell.photoSource
                        onClicked: pane.ctl.tapProduct(cell.index)
                    }
                }
            }
        }
    }
}
