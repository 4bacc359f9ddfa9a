import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem

// One product of the storefront catalogue: picture, name, storefront price (with the warehouse price
// when it differs), stock and the storefront switch. Framed in the storefront green while offered.
Rectangle {
    id: tile

    required property string name
    required property string priceText
    required property string warehousePriceText
    required property string quantityText
    required property url photo
    required property bool isPublic
    property color accent

    signal toggleRequested()
    signal openRequested()

    readonly property color frame: tile.isPublic ? tile.accent : AppTheme.current.outline

    implicitHeight: 72
    radius: 12
    color: tile.isPublic ? Qt.rgba(tile.accent.r, tile.accent.g, tile.accent.b, 0.06) : AppTheme.current.surface
    border.width: 1
    border.color: tile.isPublic ? Qt.rgba(tile.accent.r, tile.accent.g, tile.accent.b, 0.5) : AppTheme.current.outline

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.openRequested()
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 8
        spacing: 12

        Rectangle {
            Layout.preferredWidth: 48
            Layout.preferredHeight: 48
            radius: 8
            color: Qt.rgba(tile.frame.r, tile.frame.g, tile.frame.b, 0.1)
            border.width: 1
            border.color: Qt.rgba(tile.frame.r, tile.frame.g, tile.frame.b, 0.4)
            clip: true
            VXIcon {
                anchors.centerIn: parent
                visible: !picture.shown
                name: "inventory_2"
                size: 24
                color: tile.frame
            }
            StorefrontPicture {
                id: picture
                anchors.fill: parent
                anchors.margins: 1
                cornerRadius: 7
                source: tile.photo
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Label {
                objectName: "tileName"
                Layout.fillWidth: true
                text: tile.name
                elide: Text.ElideRight
                maximumLineCount: 1
                font: AppTypography.bodyLarge.font
                color: AppTheme.current.onSurface
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                Label {
                    objectName: "tilePrice"
                    text: tile.priceText
                    font: AppTypography.labelLarge.font
                    color: tile.accent
                }
                Label {
                    objectName: "tileWarehousePrice"
                    visible: tile.warehousePriceText !== ""
                    text: tile.warehousePriceText
                    font: AppTypography.labelSmall.font
                    color: AppTheme.current.mutedText
                }
                Item { Layout.fillWidth: true }
                Label {
                    text: tile.quantityText
                    font: AppTypography.labelMedium.font
                    color: AppTheme.current.mutedText
                }
            }
        }

        Switch {
            objectName: "tileSwitch"
            checked: tile.isPublic
            // The shown state follows the stored one; a tap only asks for the change.
            onToggled: {
                checked = Qt.binding(() => tile.isPublic)
                tile.toggleRequested()
            }
        }
    }
}
