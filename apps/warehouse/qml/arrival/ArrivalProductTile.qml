import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem
import Velkaro.App

// One product of the receipt catalogue: photo, name, cost, stock badge. A tap adds one.
AbstractButton {
    id: root

    property string name
    property string costText
    property string stockText
    property bool stockOk: true
    property url photoSource
    readonly property bool web: String(photoSource).startsWith("http")

    background: Rectangle {
        radius: 12
        color: root.hovered ? Qt.darker(AppTheme.current.cardColor, AppTheme.dark ? 0.85 : 1.03)
                            : AppTheme.current.cardColor
        border.color: AppTheme.current.cardBorderColor
        border.width: 1
    }

    // Built with the tile (not deferred), so the labels can be reached by their ids.
    contentItem: body
    readonly property Item body: Column {
        padding: 8
        spacing: 4
        Rectangle {
            width: root.width - 16
            height: root.height - 16 - nameLabel.height - costLabel.height - 8
            radius: 8
            clip: true
            color: AppTheme.current.surfaceContainerHighest
            // A web photo through the image cache; a photo picked on this machine from its file.
            CachedImageWidget {
                anchors.fill: parent
                visible: root.web
                imageUrl: root.web ? String(root.photoSource) : ""
                errorView: Component {
                    Item {
                        VXIcon { anchors.centerIn: parent; name: "box"; size: 36; color: AppTheme.current.mutedText }
                    }
                }
            }
            Image {
                id: photo
                anchors.fill: parent
                source: root.web ? "" : root.photoSource
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                visible: status === Image.Ready
            }
            VXIcon {
                anchors.centerIn: parent
                visible: !root.web && photo.status !== Image.Ready
                name: "box"
                size: Math.min(36, parent.height * 0.5)
                color: AppTheme.current.mutedText
            }
            Rectangle {
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 6
                width: badge.implicitWidth + 12
                height: 20
                radius: 10
                color: root.stockOk ? AppTheme.success : AppTheme.error
                Label {
                    id: badge
                    anchors.centerIn: parent
                    text: root.stockText
                    color: AppTheme.onAccent
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                }
            }
        }
        Label {
            id: nameLabel
            width: root.width - 16
            text: root.name
            elide: Text.ElideRight
            maximumLineCount: 1
            font: AppTypography.labelLarge.font
            color: AppTheme.current.onSurface
        }
        Label {
            id: costLabel
            text: root.costText
            font: AppTypography.bodySmall.font
            color: AppTheme.primaryText
        }
    }
}
