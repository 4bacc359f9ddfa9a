import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// One cart line: name, the executor of a service, unit price, quantity buttons, delete and total.
Rectangle {
    id: tile

    required property SalesCartPaneController ctl
    required property string lineKey
    required property string name
    required property bool isService
    required property bool hasExecutor
    required property string executorName
    required property string priceText
    required property int quantity
    required property string totalText

    signal executorRequested(string key)

    implicitHeight: content.implicitHeight + 16
    radius: 12
    color: AppTheme.current.cardColor
    border.color: AppTheme.current.cardBorderColor

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 8
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: tile.name
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font: AppTypography.labelLarge.font
                    color: AppTheme.current.onSurface
                }
                RowLayout {
                    objectName: "executorRow"
                    visible: tile.isService
                    spacing: 4
                    AbstractButton {
                        onClicked: tile.executorRequested(tile.lineKey)
                        contentItem: Row {
                            spacing: 4
                            VXIcon {
                                name: tile.hasExecutor ? "person" : "person_add"
                                size: 16
                                color: tile.hasExecutor ? AppTheme.infoText : AppTheme.current.mutedText
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Label {
                                text: tile.hasExecutor ? tile.executorName : "Назначить мастера"
                                font: AppTypography.bodySmall.font
                                color: tile.hasExecutor ? AppTheme.infoText : AppTheme.current.mutedText
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                    }
                    AbstractButton {
                        visible: tile.hasExecutor
                        implicitWidth: 20
                        implicitHeight: 20
                        onClicked: tile.ctl.clearExecutor(tile.lineKey)
                        contentItem: Item { VXIcon { anchors.centerIn: parent; name: "close"; size: 12; color: AppTheme.current.mutedText } }
                    }
                }
                Label { text: tile.priceText; font: AppTypography.bodySmall.font; color: AppTheme.current.mutedText }
            }
            Row {
                spacing: 0
                QtyButton { iconName: "minus"; implicitWidth: 40; implicitHeight: 40; onClicked: tile.ctl.decrement(tile.lineKey) }
                Label {
                    width: Math.max(32, implicitWidth)
                    height: 40
                    text: tile.quantity
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font: AppTypography.labelLarge.font
                    color: AppTheme.current.onSurface
                }
                QtyButton { iconName: "plus"; implicitWidth: 40; implicitHeight: 40; onClicked: tile.ctl.increment(tile.lineKey) }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            ToolButton {
                objectName: "removeLine"
                implicitWidth: 32
                implicitHeight: 32
                onClicked: tile.ctl.removeLine(tile.lineKey)
                contentItem: Item { VXIcon { anchors.centerIn: parent; name: "delete"; size: 18; color: AppTheme.errorText } }
            }
            Item { Layout.fillWidth: true }
            Label {
                text: tile.totalText
                font.pixelSize: AppTypography.labelLarge.size
                font.weight: Font.Bold
                color: AppTheme.current.onSurface
            }
        }
    }
}
