import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// A product of the list: photo square tinted by the stock zone, name, barcode and category, prices,
// the stock badge, the margin and how fast it sells.
VXCard {
    id: root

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

    signal opened()

    readonly property color muted: AppTheme.current.mutedText
    readonly property bool webPhoto: String(photoSource).startsWith("http")

    padding: 12
    tapAction: () => root.opened()

    RowLayout {
        spacing: 12

        Rectangle {
            Layout.preferredWidth: 52
            Layout.preferredHeight: 52
            Layout.alignment: Qt.AlignTop
            radius: 12
            color: Qt.rgba(root.zoneColor.r, root.zoneColor.g, root.zoneColor.b, 0.12)
            clip: true

            VXIcon {
                anchors.centerIn: parent
                visible: String(root.photoSource).length === 0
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
                active: !root.webPhoto && String(root.photoSource).length > 0
                sourceComponent: Image {
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    sourceSize.width: 104
                    sourceSize.height: 104
                }
                onLoaded: (filePhoto.item as Image).source = Qt.binding(() => root.photoSource)
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            spacing: 4
            Text {
                textFormat: Text.PlainText
                objectName: "productName"
                text: root.name
                font: AppTypography.bodyLarge.font
                color: AppTheme.current.onSurface
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
            }
            RowLayout {
                spacing: 6
                Layout.fillWidth: true
                VXIcon {
                    visible: root.barcode.length > 0
                    name: "barcode"
                    size: 14
                    color: root.muted
                }
                Text {
                    textFormat: Text.PlainText
                    visible: root.barcode.length > 0
                    text: root.barcode
                    font: AppTypography.labelSmall.font
                    color: root.muted
                    elide: Text.ElideRight
                    Layout.maximumWidth: 130
                }
                Rectangle {
                    implicitWidth: categoryLabel.implicitWidth + 12
                    implicitHeight: categoryLabel.implicitHeight + 4
                    Layout.maximumWidth: 160
                    radius: 6
                    color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.10)
                    Text {
                        id: categoryLabel
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, 148)
                        text: root.categoryName
                        font: AppTypography.labelSmall.font
                        color: AppTheme.primaryText
                        elide: Text.ElideRight
                    }
                }
                Item { Layout.fillWidth: true }
            }
            RowLayout {
                spacing: 10
                clip: true
                Layout.fillWidth: true
                Rectangle {
                    implicitWidth: badge.implicitWidth + 14
                    implicitHeight: badge.implicitHeight + 6
                    radius: 8
                    color: Qt.rgba(root.zoneColor.r, root.zoneColor.g, root.zoneColor.b, 0.14)
                    Text {
                        id: badge
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: root.badgeText
                        font: AppTypography.labelSmall.font
                        color: root.zoneColor
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    text: root.marginText
                    font: AppTypography.labelSmall.font
                    color: root.marginGood ? AppTheme.successText : root.muted
                }
                VXIcon {
                    name: "flame"
                    size: 14
                    color: root.sellingFast ? AppTheme.warningText : root.muted
                }
                Text {
                    textFormat: Text.PlainText
                    text: root.soldText
                    font: AppTypography.labelSmall.font
                    color: root.muted
                    Layout.leftMargin: -6
                }
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            // The prices never give way; the name and the badges do.
            Layout.minimumWidth: implicitWidth
            spacing: 2
            Text {
                textFormat: Text.PlainText
                text: root.priceText
                font.family: AppTypography.bodyLarge.font.family
                font.pixelSize: 16
                font.weight: Font.Bold
                color: AppTheme.current.onSurface
                Layout.alignment: Qt.AlignRight
            }
            Text {
                textFormat: Text.PlainText
                visible: root.costText.length > 0
                text: root.costText
                font: AppTypography.labelSmall.font
                color: root.muted
                Layout.alignment: Qt.AlignRight
            }
        }
    }
}
