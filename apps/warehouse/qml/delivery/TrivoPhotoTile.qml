import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem

// One tile of the editor's photo strip, 90 by 100: a photo (or the placeholder), framed in the
// storefront green while it shows one; optionally a band label across its bottom and a delete button.
AbstractButton {
    id: tile

    property url photo
    property string band
    property bool deletable: false
    property string iconName: "image"
    property string caption
    property color accent

    signal deleteRequested()

    readonly property bool hasPhoto: String(tile.photo) !== ""

    implicitWidth: 90
    implicitHeight: 100
    hoverEnabled: true

    background: Rectangle {
        radius: 10
        color: AppTheme.current.surface
        border.width: tile.hasPhoto ? 2 : 1
        border.color: tile.hasPhoto ? tile.accent : AppTheme.current.outline
    }

    // Drawn as the button's own children: the placeholder, the photo over it, the band, the delete button.
    Item {
        anchors.fill: parent
        Column {
            anchors.centerIn: parent
            visible: !picture.shown
            spacing: 4
            VXIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: tile.iconName
                size: 28
                color: AppTheme.current.mutedText
            }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: tile.caption !== ""
                text: tile.caption
                font: AppTypography.labelSmall.font
                color: AppTheme.current.mutedText
            }
        }
        StorefrontPicture {
            id: picture
            anchors.fill: parent
            anchors.margins: 2
            cornerRadius: 8
            source: tile.photo
        }
        Rectangle {
            visible: tile.band !== ""
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 2
            height: 20
            color: Qt.rgba(tile.accent.r, tile.accent.g, tile.accent.b, 0.9)
            Label {
                anchors.centerIn: parent
                text: tile.band
                font: AppTypography.labelSmall.font
                color: AppTheme.onAccent
            }
        }
        AbstractButton {
            objectName: "deletePhotoButton"
            visible: tile.deletable
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 4
            width: 24
            height: 24
            onClicked: tile.deleteRequested()
            background: Rectangle { radius: 12; color: AppTheme.error }
            contentItem: Item {
                VXIcon { anchors.centerIn: parent; name: "close"; size: 14; color: AppTheme.onAccent }
            }
        }
    }
}
