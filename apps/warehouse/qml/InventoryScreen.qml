pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The product screen: count, warehouse totals, search, category chips, sort controls and the cards.
// Everything shown comes from InventoryScreenController; the view only lays it out.
Rectangle {
    id: root
    objectName: "inventoryScreen"
    color: AppTheme.background

    readonly property bool wide: width >= AppTheme.wideWidth
    readonly property bool narrow: width < AppTheme.mediumWidth
    readonly property real pad: narrow ? 12 : 24
    readonly property int columns: wide ? 2 : 1

    InventoryScreenController {
        id: ctl
        onEditRequested: editor => sheet.openFor(editor)
    }

    GridView {
        id: grid
        objectName: "productGrid"
        anchors.fill: parent
        anchors.leftMargin: root.pad
        anchors.rightMargin: root.pad
        clip: true
        model: ctl.products
        cellWidth: width / root.columns
        cellHeight: 106
        boundsBehavior: Flickable.StopAtBounds
        topMargin: listHeader.height
        ScrollBar.vertical: ScrollBar {}

        delegate: ProductCard {
            id: card
            width: grid.cellWidth
            height: grid.cellHeight
            leftInset: root.columns > 1 && card.index % 2 === 1 ? 6 : 0
            rightInset: root.columns > 1 && card.index % 2 === 0 ? 6 : 0
            onOpened: ctl.openProduct(card.index)
        }
    }

    // The header scrolls with the cards: it sits in the grid's content above the first row, in the
    // space the grid's top margin keeps free. (A header component of the grid could not reach the
    // controller on this Qt.)
    ColumnLayout {
        id: listHeader
        objectName: "productListHeader"
        parent: grid.contentItem
        y: -height
        width: grid.width
        spacing: 12

        Item { implicitHeight: root.pad - 4 }

        ColumnLayout {
            spacing: 2
            Label {
                text: "Товары"
                font: AppTypography.headlineMedium.font
                color: AppTheme.current.onSurface
            }
            Label {
                objectName: "countLine"
                text: ctl.countText
                font: AppTypography.bodyMedium.font
                color: AppTheme.current.mutedText
            }
        }

        RowLayout {
            visible: ctl.showTotals
            spacing: root.narrow ? 8 : 12
            Layout.fillWidth: true
            TotalCard {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.fillHeight: true
                compact: root.narrow
                icon: "box"
                accent: AppTheme.warningText
                label: "Закупочная"
                amount: ctl.costTotalText
            }
            TotalCard {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.fillHeight: true
                compact: root.narrow
                icon: "barcode"
                accent: AppTheme.infoText
                label: "Продажная"
                amount: ctl.sellingTotalText
            }
            TotalCard {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.fillHeight: true
                compact: root.narrow
                icon: "flame"
                accent: AppTheme.successText
                label: "Потенц. прибыль"
                amount: ctl.profitTotalText
                note: ctl.totalMarginText
            }
        }

        TextField {
            id: search
            objectName: "searchField"
            Layout.fillWidth: true
            placeholderText: "Поиск по названию, SKU или штрихкоду..."
            leftPadding: 40
            text: ctl.searchQuery
            onTextEdited: ctl.setSearchQuery(text)
            VXIcon {
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                name: "search"
                size: 20
                color: AppTheme.current.mutedText
            }
            Connections {
                target: ctl
                function onSearchQueryChanged() {
                    if (search.text !== ctl.searchQuery) search.text = ctl.searchQuery
                }
            }
        }

        BusyIndicator {
            visible: ctl.categoriesStatus === InventoryScreenController.Loading
            running: visible
            Layout.preferredHeight: 34
        }
        Label {
            visible: ctl.categoriesStatus === InventoryScreenController.Failed
            text: ctl.categoriesError
            color: AppTheme.errorText
            font: AppTypography.bodyMedium.font
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        ListView {
            id: categoryChips
            objectName: "categoryChips"
            visible: ctl.categoriesStatus === InventoryScreenController.Ready
            orientation: ListView.Horizontal
            spacing: 8
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            // Over the list, not inside its scrolling content.
            VXEdgeFade { parent: categoryChips; z: 1; anchors.fill: parent; view: categoryChips }
            Layout.fillWidth: true
            Layout.preferredHeight: 34
            model: ctl.categoryChips
            delegate: InventoryChip {
                required property var modelData
                text: modelData.label
                tooltip: modelData.tooltip
                selected: modelData.selected
                onClicked: ctl.selectCategory(modelData.id)
            }
        }

        VXCard {
            objectName: "categoryBar"
            visible: ctl.showCategoryBar
            Layout.fillWidth: true
            padding: 12
            Flow {
                spacing: 16
                Label {
                    text: ctl.categoryBarTitle
                    font: AppTypography.labelLarge.font
                    color: AppTheme.current.onSurface
                }
                Label { text: ctl.categoryBarCost; font: AppTypography.bodySmall.font; color: AppTheme.warningText }
                Label { text: ctl.categoryBarSelling; font: AppTypography.bodySmall.font; color: AppTheme.infoText }
                Label { text: ctl.categoryBarProfit; font: AppTypography.bodySmall.font; color: AppTheme.successText }
            }
        }

        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            Label {
                text: "Сортировка:"
                font: AppTypography.labelMedium.font
                color: AppTheme.current.mutedText
            }
            ListView {
                id: sortChips
                objectName: "sortChips"
                orientation: ListView.Horizontal
                spacing: 6
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                VXEdgeFade { parent: sortChips; z: 1; anchors.fill: parent; view: sortChips }
                Layout.fillWidth: true
                Layout.preferredHeight: 34
                model: ctl.sortChips
                delegate: InventoryChip {
                    required property var modelData
                    text: modelData.label
                    selected: modelData.selected
                    onClicked: ctl.tapSort(modelData.field)
                }
            }
            RoundButton {
                objectName: "sortDirection"
                flat: true
                implicitWidth: 40
                implicitHeight: 40
                onClicked: ctl.toggleSortDirection()
                contentItem: VXIcon {
                    name: ctl.sortAscending ? "arrow_up" : "arrow_down"
                    size: 20
                    color: AppTheme.primaryText
                }
            }
        }

        BusyIndicator {
            visible: ctl.listStatus === InventoryScreenController.Loading
            running: visible
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 24
        }
        Label {
            visible: ctl.listStatus === InventoryScreenController.Failed
            text: ctl.listError
            color: AppTheme.errorText
            font: AppTypography.bodyMedium.font
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.topMargin: 24
            horizontalAlignment: Text.AlignHCenter
        }
        ColumnLayout {
            objectName: "emptyList"
            visible: ctl.listStatus === InventoryScreenController.Ready && grid.count === 0
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 48
            spacing: 12
            VXIcon {
                Layout.alignment: Qt.AlignHCenter
                name: "empty_box"
                size: 64
                color: AppTheme.current.mutedText
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: "Товары не найдены"
                font: AppTypography.bodyLarge.font
                color: AppTheme.current.mutedText
            }
        }
        Item { implicitHeight: 4 }
    }

    EditProductSheet {
        id: sheet
    }
}
