import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem

// The product as the marketplace shows it: 180 wide, the first photo, name, description, price and
// the store's line.
Rectangle {
    id: card

    property url photo
    property string name
    property string description
    property string priceText
    property color accent

    implicitWidth: 180
    implicitHeight: column.implicitHeight
    radius: 12
    color: AppTheme.current.surface
    border.width: 1
    border.color: AppTheme.current.outline
    clip: true

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 4

        Rectangle {
            Layout.preferredWidth: 180
            Layout.preferredHeight: 110
            color: AppTheme.current.surfaceContainerHighest
            VXIcon {
                anchors.centerIn: parent
                visible: !picture.shown
                name: "image"
                size: 36
                color: AppTheme.current.mutedText
            }
            StorefrontPicture {
                id: picture
                objectName: "previewPicture"
                anchors.fill: parent
                source: card.photo
            }
        }
        Label {
            objectName: "previewName"
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            text: card.name
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font: AppTypography.labelLarge.font
            color: AppTheme.current.onSurface
        }
        Label {
            objectName: "previewDescription"
            visible: card.description !== ""
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            text: card.description
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font: AppTypography.bodySmall.font
            color: AppTheme.current.mutedText
        }
        Label {
            objectName: "previewPrice"
            Layout.leftMargin: 10
            text: card.priceText
            font: AppTypography.labelLarge.font
            color: card.accent
        }
        RowLayout {
            Layout.leftMargin: 10
            Layout.bottomMargin: 10
            spacing: 4
            VXIcon { name: "storefront"; size: 14; color: AppTheme.current.mutedText }
            Label {
                text: "Ваш магазин"
                font: AppTypography.labelSmall.font
                color: AppTheme.current.mutedText
            }
        }
    }
}
