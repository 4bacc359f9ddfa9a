pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem
import Velkaro.App

// The service side of the sale catalogue: the company's active services as tiles.
Item {
    id: pane
    objectName: "salesServicePane"

    required property SalesScreenController ctl
    property real windowWidth: width

    BusyIndicator {
        anchors.centerIn: parent
        visible: pane.ctl.serviceStatus === SalesScreenController.Loading
        running: visible
    }
    Label {
        objectName: "serviceMessage"
        anchors.centerIn: parent
        width: parent.width - 32
        visible: pane.ctl.serviceMessage.length > 0
        text: pane.ctl.serviceMessage
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font: AppTypography.bodyLarge.font
        color: pane.ctl.serviceStatus === SalesScreenController.Failed ? AppTheme.errorText : AppTheme.current.mutedText
    }
    GridView {
        id: grid
        objectName: "serviceTiles"
        anchors.fill: parent
        visible: pane.ctl.serviceStatus === SalesScreenController.Ready && pane.ctl.serviceCount > 0
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        readonly property int columns: pane.windowWidth >= AppTheme.mediumWidth ? Math.max(1, Math.ceil(width / (220 + 8))) : 2
        cellWidth: width / columns
        cellHeight: (cellWidth - 8) / 0.9 + 8
        model: pane.ctl.services
        ScrollBar.vertical: ScrollBar {}
        delegate: Item {
            id: cell
            required property int index
            required property string name
            required property string priceText
            required property string category
            required property bool hasCategory
            required property url photoSource
            width: grid.cellWidth
            height: grid.cellHeight
            SalesTile {
                anchors.fill: parent
                anchors.rightMargin: 8
                anchors.bottomMargin: 8
                service: true
                name: cell.name
                priceText: cell.priceText
                category: cell.category
                hasCategory: cell.hasCategory
                photoSource: cell.photoSource
                onClicked: pane.ctl.tapService(cell.index)
            }
        }
    }
}
