pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The receipt catalogue: title, "Новый товар", sort chip, search mode and field, product tiles.
Item {
    id: pane
    objectName: "arrivalCatalogPane"

    required property ArrivalScreenController ctl
    // The window's width decides the grid's columns.
    property real windowWidth: width
    readonly property bool compact: width < 520

    function focusSearch() { search.forceActiveFocus() }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: pane.compact ? 12 : 20
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Label {
                text: "Приход"
                font: AppTypography.headlineSmall.font
                color: AppTheme.current.onSurface
                Layout.fillWidth: true
                elide: Text.ElideRight
            }
            Button {
                objectName: "newProductButton"
                flat: true
                leftPadding: 12
                rightPadding: 14
                onClicked: pane.ctl.createNew()
                background: Rectangle {
                    implicitHeight: 38
                    radius: 10
                    color: AppTheme.transparent
                    border.color: AppTheme.primaryText
                    border.width: 1
                }
                contentItem: Row {
                    spacing: 6
                    VXIcon { name: "plus"; size: 18; color: AppTheme.primaryText; anchors.verticalCenter: parent.verticalCenter }
                    Label { text: "Новый товар"; color: AppTheme.primaryText; font: AppTypography.labelLarge.font
                            anchors.verticalCenter: parent.verticalCenter }
                }
            }
            Button {
                id: sortChip
                objectName: "sortChip"
                flat: true
                leftPadding: 10
                rightPadding: 6
                onClicked: sortMenu.open()
                background: Rectangle {
                    implicitHeight: 38
                    radius: 19
                    color: AppTheme.current.chipBackground
                    border.color: AppTheme.current.chipBorderColor
                }
                contentItem: Row {
                    spacing: 4
                    VXIcon { name: "sort"; size: 18; color: AppTheme.current.onSurface; anchors.verticalCenter: parent.verticalCenter }
                    Label {
                        visible: !pane.compact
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
        }

        GridLayout {
            Layout.fillWidth: true
            // The field goes under the modes when its hint would be cut beside them.
            readonly property bool hintFits: width - modes.Layout.preferredWidth - columnSpacing
                                             >= search.leftPadding + hintMetrics.advanceWidth + search.rightPadding
            columns: pane.compact || !hintFits ? 1 : 2
            rowSpacing: 8
            columnSpacing: 10

            TextMetrics { id: hintMetrics; font: search.font; text: search.placeholderText }

            Rectangle {
                id: modes
                objectName: "searchModes"
                Layout.preferredWidth: 220
                Layout.preferredHeight: 42
                radius: 10
                color: AppTheme.current.surfaceContainerHighest
                Row {
                    anchors.fill: parent
                    anchors.margins: 3
                    Repeater {
                        model: ["Название", "Штрихкод"]
                        AbstractButton {
                            id: segment
                            required property int index
                            required property string modelData
                            readonly property bool current: pane.ctl.searchType === index
                            width: (parent.width) / 2
                            height: parent.height
                            onClicked: pane.ctl.setSearchType(segment.index)
                            background: Rectangle {
                                radius: 8
                                color: segment.current ? AppTheme.current.surface : AppTheme.transparent
                                border.color: segment.current ? AppTheme.current.cardBorderColor : AppTheme.transparent
                            }
                            contentItem: Label {
                                text: segment.modelData
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                font: AppTypography.labelMedium.font
                                color: segment.current ? AppTheme.primaryText : AppTheme.current.mutedText
                            }
                        }
                    }
                }
            }

            TextField {
                id: search
                objectName: "arrivalSearchField"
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
                visible: pane.ctl.catalogueStatus === ArrivalScreenController.Loading
                running: visible
            }
            Label {
                anchors.centerIn: parent
                width: parent.width - 32
                visible: pane.ctl.catalogueStatus === ArrivalScreenController.Failed
                text: pane.ctl.catalogueError
                color: AppTheme.errorText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
            ColumnLayout {
                objectName: "noProducts"
                anchors.centerIn: parent
                visible: pane.ctl.catalogueStatus === ArrivalScreenController.Ready && pane.ctl.productCount === 0
                spacing: 12
                VXIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "search"
                    size: 56
                    color: AppTheme.current.mutedText
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: "Товары не найдены"
                    font: AppTypography.bodyLarge.font
                    color: AppTheme.current.mutedText
                }
                Button {
                    objectName: "createFromSearch"
                    Layout.alignment: Qt.AlignHCenter
                    visible: search.text.length > 0
                    flat: true
                    onClicked: pane.ctl.createFromSearch()
                    background: Rectangle {
                        implicitHeight: 40
                        radius: 10
                        color: AppTheme.transparent
                        border.color: AppTheme.primaryText
                    }
                    contentItem: Row {
                        spacing: 6
                        VXIcon { name: "plus"; size: 18; color: AppTheme.primaryText; anchors.verticalCenter: parent.verticalCenter }
                        Label { text: "Создать новый товар"; color: AppTheme.primaryText; font: AppTypography.labelLarge.font
                                anchors.verticalCenter: parent.verticalCenter }
                    }
                }
            }

            GridView {
                id: grid
                objectName: "productTiles"
                anchors.fill: parent
                visible: pane.ctl.catalogueStatus === ArrivalScreenController.Ready && pane.ctl.productCount > 0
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
                    required property url photoSource
                    width: grid.cellWidth
                    height: grid.cellHeight
                    ArrivalProductTile {
                        anchors.fill: parent
                        anchors.rightMargin: 8
                        anchors.bottomMargin: 8
                        name: cell.name
                        costText: cell.costText
                        stockText: cell.stockText
                        stockOk: cell.stockOk
                        photoSource: cell.photoSource
                        onClicked: pane.ctl.tapProduct(cell.index)
                    }
                }
            }
        }
    }
}
