import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem
import Velkaro.App

// One product of the write-off catalogue: picture (a red check when it has a line), name, cost for the
// owner and the stock badge. A tap adds one.
AbstractButton {
    id: root

    property string name
    property string costText
    property string stockText
    property bool stockOk: true
    property bool inList: false
    property bool showCost: false
    property color costColor: AppTheme.errorText
    property url photoSource
    readonly property bool web: String(photoSource).startsWith("http")

    background: Rectangle {
        radius: 12
        color: root.hovered ? Qt.darker(AppTheme.current.cardColor, AppTheme.dark ? 0.85 : 1.03)
                            : AppTheme.current.cardColor
        border.color: root.inList ? AppTheme.error : AppTheme.current.cardBorderColor
        border.width: root.inList ? 2 : 1
    }

    contentItem: body
    readonly property Item body: Column {
        padding: 8
        spacing: 4
        Rectangle {
            width: root.width - 16
            height: root.height - 16 - nameLabel.height - bottomRow.height - 8
            radius: 8
            clip: true
            color: AppTheme.current.surfaceContainerHighest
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
                objectName: "inListBadge"
                visible: root.inList
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 6
                width: 22
                height: 22
                radius: 11
                color: AppTheme.error
                VXIcon { anchors.centerIn: parent; name: "check"; size: 14; color: AppTheme.onAccent }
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
        Item {
            id: bottomRow
            width: root.width - 16
            height: 22
            Label {
                visible: root.showCost
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: root.costText
                font.pixelSize: 12
                font.weight: Font.Bold
                color: root.costColor
            }
            Rectangle {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: stock.implicitWidth + 12
                height: 20
                radius: 10
                readonly property color tone: root.stockOk ? AppTheme.success : AppTheme.error
                color: Qt.rgba(tone.r, tone.g, tone.b, 0.15)
                Label {
                    id: stock
                    anchors.centerIn: parent
                    text: root.stockText
                    color: root.stockOk ? AppTheme.successText : AppTheme.errorText
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                }
            }
        }
    }
}
