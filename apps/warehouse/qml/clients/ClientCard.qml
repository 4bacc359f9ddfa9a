import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// One client of the clients screen: avatar, name with the type badge, phone, purchases and debt,
// and the amount bought on the right; a tap anywhere on it runs `opened`.
VXCard {
    id: card

    required property var client
    signal opened()

    readonly property int kind: client.typeKind
    readonly property color badgeColor: kind === ClientsScreenController.Vip ? AppTheme.warningText
                                      : kind === ClientsScreenController.Wholesale ? AppTheme.primaryText
                                      : AppTheme.current.mutedText
    readonly property color badgeTint: kind === ClientsScreenController.Vip ? Qt.rgba(AppTheme.warning.r, AppTheme.warning.g, AppTheme.warning.b, 0.15)
                                     : kind === ClientsScreenController.Wholesale ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.15)
                                     : AppTheme.current.surfaceContainerHighest

    padding: 16
    tapAction: () => card.opened()

    RowLayout {
        spacing: 12

        Rectangle {
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            Layout.alignment: Qt.AlignTop
            radius: 22
            color: AppTheme.current.surfaceContainerHighest
            Label {
                anchors.centerIn: parent
                text: card.client.letter
                color: AppTheme.primaryText
                font.pixelSize: 17
                font.weight: Font.Bold
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            Item {
                Layout.fillWidth: true
                implicitHeight: Math.max(nameLabel.implicitHeight, badge.implicitHeight)
                Label {
                    id: nameLabel
                    objectName: "clientName"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.width - badge.width - 8)
                    text: card.client.name
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: AppTheme.current.onSurface
                }
                Rectangle {
                    id: badge
                    objectName: "clientBadge"
                    x: nameLabel.width + 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: badgeText.implicitWidth + 16
                    height: badgeText.implicitHeight + 6
                    radius: 8
                    color: card.badgeTint
                    Label {
                        id: badgeText
                        anchors.centerIn: parent
                        text: card.client.typeLabel
                        color: card.badgeColor
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                    }
                }
            }

            Label {
                visible: text.length > 0
                text: card.client.phone
                font: AppTypography.bodySmall.font
                color: AppTheme.current.mutedText
            }

            Flow {
                Layout.fillWidth: true
                spacing: 12
                Label {
                    text: card.client.purchasesText
                    font: AppTypography.bodySmall.font
                    color: AppTheme.current.mutedText
                }
                Label {
                    objectName: "clientDebt"
                    visible: text.length > 0
                    text: card.client.debtText
                    font: AppTypography.bodySmall.font
                    color: AppTheme.errorText
                }
            }
        }

        Label {
            objectName: "clientTotal"
            visible: text.length > 0
            text: card.client.totalText
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: AppTheme.current.onSurface
        }
    }
}
