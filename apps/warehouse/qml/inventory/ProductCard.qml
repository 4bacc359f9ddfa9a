import QtQuick
import Velkaro.DesignSystem
import Velkaro.App

// A product of the list, the grid's own delegate: photo square tinted by the stock zone, name,
// barcode and category, prices, the stock badge, the margin and how fast it sells.
// Typing a search gives every card on the page another product, so the card is kept cheap to
// change: the rows' roles land here directly, everything sits at fixed places or anchors (the
// card's size is the grid's, so there is no layout to redo), and the tints are opacities, not
// colours made anew by script per product.
Item {
    id: root

    required property int index
    required property string name
    required property string barcode
    required property string categoryName
    required property string priceText
    required property string costText
    required property string badgeText
    required property color zoneColor
    required property string marginText
    required property bool marginGood
    required property bool sellingFast
    required property string soldText
    required property url photoSource

    // The card's distance to the cell's sides (the gap between two columns).
    property real leftInset: 0
    property real rightInset: 0

    signal opened()

    readonly property color muted: AppTheme.current.mutedText
    readonly property bool hasPhoto: String(photoSource).length > 0
    readonly property bool webPhoto: hasPhoto && String(photoSource).startsWith("http")

    VXCard {
        anchors.fill: parent
        anchors.leftMargin: root.leftInset
        anchors.rightMargin: root.rightInset
        anchors.bottomMargin: 10
        padding: 12
        tapAction: () => root.opened()

        Item {
            id: content
            height: parent ? parent.height : 0

            Item {
                id: photo
                width: 52
                height: 52

                Rectangle {
                    anchors.fill: parent
                    radius: 12
                    color: root.zoneColor
                    opacity: 0.12
                }
                VXIcon {
                    anchors.centerIn: parent
                    visible: !root.hasPhoto
                    name: "box"
                    color: root.zoneColor
                }
                // Most products have no photo: the photo's items are made only for those that do.
                Loader {
                    id: webPhoto
                    anchors.fill: parent
                    active: root.webPhoto
                    sourceComponent: CachedImageWidget { cornerRadius: 12 }
                    onLoaded: (webPhoto.item as CachedImageWidget).imageUrl = Qt.binding(() => String(root.photoSource))
                }
                Loader {
                    id: filePhoto
                    anchors.fill: parent
                    active: root.hasPhoto && !root.webPhoto
                    clip: true
                    sourceComponent: Image {
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                        sourceSize.width: 104
                        sourceSize.height: 104
                    }
                    onLoaded: (filePhoto.item as Image).source = Qt.binding(() => root.photoSource)
                }
            }

            // Name, barcode and category, badges: between the photo and the prices, which never give way.
            Item {
                id: middle
                x: 64
                width: Math.max(0, content.width - x - 12 - prices.width)
                height: badges.y + badges.height
                y: Math.max(0, (52 - height) / 2)

                Text {
                    id: nameText
                    objectName: "productName"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: root.name
                    font: AppTypography.bodyLarge.font
                    color: AppTheme.current.onSurface
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }

                Item {
                    id: codes
                    y: nameText.height + 4
                    width: parent.width
                    height: Math.max(root.barcode.length > 0 ? Math.max(14, barcodeText.height) : 0, category.height)

                    VXIcon {
                        visible: root.barcode.length > 0
                        y: (codes.height - height) / 2
                        name: "barcode"
                        size: 14
                        color: root.muted
                    }
                    Text {
                        id: barcodeText
                        objectName: "productBarcode"
                        visible: root.barcode.length > 0
                        x: 20
                        y: (codes.height - height) / 2
                        width: Math.min(implicitWidth, 130)
                        textFormat: Text.PlainText
                        text: root.barcode
                        font: AppTypography.labelSmall.font
                        color: root.muted
                        elide: Text.ElideRight
                    }
                    Rectangle {
                        id: category
                        objectName: "productCategory"
                        x: barcodeText.visible ? barcodeText.x + barcodeText.width + 6 : 0
                        y: (codes.height - height) / 2
                        width: Math.min(categoryLabel.implicitWidth + 12, 160)
                        height: categoryLabel.implicitHeight + 4
                        radius: 6
                        color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.10)
                        Text {
                            id: categoryLabel
                            anchors.centerIn: parent
                            width: Math.min(implicitWidth, 148)
                            textFormat: Text.PlainText
                            text: root.categoryName
                            font: AppTypography.labelSmall.font
                            color: AppTheme.primaryText
                            elide: Text.ElideRight
                        }
                    }
                }

                Item {
                    id: badges
                    y: codes.y + codes.height + 4
                    // Under the prices too, which end above it: the badges give way only at the card's edge.
                    width: content.width - middle.x
                    height: Math.max(badge.height, marginLabel.height, 14)
                    clip: soldLabel.x + soldLabel.width > width

                    Item {
                        id: badge
                        y: (badges.height - height) / 2
                        width: badgeLabel.implicitWidth + 14
                        height: badgeLabel.implicitHeight + 6
                        Rectangle {
                            anchors.fill: parent
                            radius: 8
                            color: root.zoneColor
                            opacity: 0.14
                        }
                        Text {
                            id: badgeLabel
                            anchors.centerIn: parent
                            textFormat: Text.PlainText
                            text: root.badgeText
                            font: AppTypography.labelSmall.font
                            color: root.zoneColor
                        }
                    }
                    Text {
                        id: marginLabel
                        x: badge.width + 10
                        y: (badges.height - height) / 2
                        textFormat: Text.PlainText
                        text: root.marginText
                        font: AppTypography.labelSmall.font
                        color: root.marginGood ? AppTheme.successText : root.muted
                    }
                    VXIcon {
                        id: flame
                        x: marginLabel.x + marginLabel.width + 10
                        y: (badges.height - height) / 2
                        name: "flame"
                        size: 14
                        color: root.sellingFast ? AppTheme.warningText : root.muted
                    }
                    Text {
                        id: soldLabel
                        x: flame.x + flame.width + 4
                        y: (badges.height - height) / 2
                        textFormat: Text.PlainText
                        text: root.soldText
                        font: AppTypography.labelSmall.font
                        color: root.muted
                    }
                }
            }

            Item {
                id: prices
                anchors.right: parent.right
                width: Math.max(priceLabel.implicitWidth, costLabel.visible ? costLabel.implicitWidth : 0)
                height: costLabel.visible ? costLabel.y + costLabel.height : priceLabel.height

                Text {
                    id: priceLabel
                    objectName: "productPrice"
                    anchors.right: parent.right
                    textFormat: Text.PlainText
                    text: root.priceText
                    font.family: AppTypography.bodyLarge.font.family
                    font.pixelSize: 16
                    font.weight: Font.Bold
                    color: AppTheme.current.onSurface
                }
                Text {
                    id: costLabel
                    objectName: "productCost"
                    anchors.right: parent.right
                    y: priceLabel.height + 2
                    visible: root.costText.length > 0
                    textFormat: Text.PlainText
                    text: root.costText
                    font: AppTypography.labelSmall.font
                    color: root.muted
                }
            }
        }
    }
}
