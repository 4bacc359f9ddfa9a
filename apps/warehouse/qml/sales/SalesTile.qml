import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// One tile of the sale catalogue: photo (or an icon), name, price, and a stock badge (products) or
// a category chip (services). A tap adds one to the cart.
AbstractButton {
    id: root

    property string name
    property string priceText
    property url photoSource
    // Products: the stock badge, green while above the critical minimum.
    property string badgeText
    property bool badgeOk: true
    // Services: the category chip, and the service look of the empty photo.
    property bool service: false
    property bool hasCategory: false
    property string category
    readonly property bool web: String(photoSource).startsWith("http")
    readonly property color badgeColor: badgeOk ? AppTheme.success : AppTheme.error

    background: Rectangle {
        radius: 12
        color: root.hovered ? Qt.darker(AppTheme.current.cardColor, AppTheme.dark ? 0.85 : 1.03)
                            : AppTheme.current.cardColor
        border.color: AppTheme.current.cardBorderColor
        border.width: 1
    }

    contentItem: body
    readonly property Item body: ColumnLayout {
        spacing: 0
        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: 12
            clip: true
            color: root.service ? Qt.rgba(AppTheme.info.r, AppTheme.info.g, AppTheme.info.b, 0.1)
                                : AppTheme.current.surfaceContainerHighest
            CachedImageWidget {
                anchors.fill: parent
                visible: root.web
                imageUrl: root.web ? String(root.photoSource) : ""
                errorView: Component {
                    Item {
                        VXIcon { anchors.centerIn: parent; name: "box"; size: 32; color: AppTheme.current.mutedText }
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
                name: root.service ? "service" : "box"
                size: 32
                color: root.service ? AppTheme.infoText : AppTheme.current.mutedText
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.margins: 8
            spacing: 4
            Label {
                Layout.fillWidth: true
                text: root.name
                elide: Text.ElideRight
                maximumLineCount: 1
                font: AppTypography.labelLarge.font
                color: AppTheme.current.onSurface
            }
            Item {
                id: priceRow
                // A narrow tile puts the badge under the price rather than over it: the price is never cut.
                readonly property bool stacked: tileBadge.visible
                                               && price.implicitWidth + 4 + Math.min(badge.implicitWidth + 10, width * 0.5) > width
                Layout.fillWidth: true
                implicitHeight: stacked ? price.implicitHeight + 2 + tileBadge.height : Math.max(price.implicitHeight, 18)
                Label {
                    id: price
                    objectName: "tilePrice"
                    anchors.left: parent.left
                    anchors.right: tileBadge.visible && !priceRow.stacked ? tileBadge.left : parent.right
                    anchors.rightMargin: 4
                    y: priceRow.stacked ? 0 : (priceRow.height - height) / 2
                    text: root.priceText
                    elide: Text.ElideRight
                    font.pixelSize: AppTypography.labelLarge.size
                    font.weight: Font.Bold
                    color: AppTheme.primaryText
                }
                Rectangle {
                    id: tileBadge
                    objectName: "tileBadge"
                    visible: !root.service || root.hasCategory
                    x: priceRow.stacked ? 0 : parent.width - width
                    y: priceRow.stacked ? price.implicitHeight + 2 : (priceRow.height - height) / 2
                    width: Math.min(badge.implicitWidth + 10, parent.width * (priceRow.stacked ? 1 : 0.5))
                    height: 18
                    radius: 6
                    clip: true
                    color: root.service ? AppTheme.current.surfaceContainerHighest
                                        : Qt.rgba(root.badgeColor.r, root.badgeColor.g, root.badgeColor.b, 0.15)
                    Label {
                        id: badge
                        anchors.centerIn: parent
                        text: root.service ? root.category : root.badgeText
                        color: root.service ? AppTheme.current.mutedText : root.badgeColor
                        font.pixelSize: 11
                        font.weight: Font.Bold
                    }
                }
            }
        }
    }
}
