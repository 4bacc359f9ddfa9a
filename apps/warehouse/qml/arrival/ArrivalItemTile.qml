import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// One line of the invoice: name and code, quantity stepper, cost and selling price, line total.
Rectangle {
    id: root

    required property ArrivalScreenController ctl
    required property string lineId
    required property string name
    required property string subtitle
    required property int quantity
    required property string costField
    required property string sellingField
    required property string totalText
    property bool compact: false

    implicitHeight: content.implicitHeight + (compact ? 16 : 20)
    radius: 12
    color: AppTheme.current.cardColor
    border.color: AppTheme.current.cardBorderColor

    // A field shows a price changed elsewhere unless it is being typed into.
    onCostFieldChanged: if (!cost.activeFocus) cost.text = costField
    onSellingFieldChanged: if (!selling.activeFocus) selling.text = sellingField

    function submitPrices() {
        root.ctl.setPrices(root.lineId, cost.text, selling.text)
        // An empty or unreadable text kept the price: show it again.
        cost.text = root.costField
        selling.text = root.sellingField
    }

    component PriceField: NumberField {
        Layout.preferredWidth: 80
        horizontalAlignment: Text.AlignHCenter
        font: AppTypography.bodyMedium.font
        kind: NumberValidator.Money
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: root.compact ? 8 : 10
        spacing: root.compact ? 6 : 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: root.name
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font: root.compact ? AppTypography.labelMedium.font : AppTypography.labelLarge.font
                    color: AppTheme.current.onSurface
                }
                Label {
                    visible: root.subtitle.length > 0
                    text: root.subtitle
                    font: AppTypography.bodySmall.font
                    color: AppTheme.current.mutedText
                }
            }
            Label {
                objectName: "lineTotal"
                text: root.totalText
                font: AppTypography.labelLarge.font
                color: AppTheme.current.onSurface
            }
            ToolButton {
                objectName: "removeLine"
                implicitWidth: 34
                implicitHeight: 34
                onClicked: root.ctl.removeLine(root.lineId)
                contentItem: Item {
                    VXIcon { anchors.centerIn: parent; name: "delete"; size: 18; color: AppTheme.errorText }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            QtyButton { objectName: "minus"; iconName: "minus"; onClicked: root.ctl.decrement(root.lineId) }
            Label {
                objectName: "quantity"
                Layout.minimumWidth: 28
                horizontalAlignment: Text.AlignHCenter
                text: root.quantity
                font: AppTypography.labelLarge.font
                color: AppTheme.current.onSurface
            }
            QtyButton { objectName: "plus"; iconName: "plus"; onClicked: root.ctl.increment(root.lineId) }
            Item { Layout.fillWidth: true }
            ColumnLayout {
                spacing: 0
                Label { text: "Закупка"; font: AppTypography.labelSmall.font; color: AppTheme.current.mutedText
                        Layout.alignment: Qt.AlignHCenter }
                PriceField {
                    id: cost
                    objectName: "costField"
                    text: root.costField
                    onEditingFinished: root.submitPrices()
                }
            }
            ColumnLayout {
                spacing: 0
                Label { text: "Продажа"; font: AppTypography.labelSmall.font; color: AppTheme.current.mutedText
                        Layout.alignment: Qt.AlignHCenter }
                PriceField {
                    id: selling
                    objectName: "sellingField"
                    text: root.sellingField
                    onEditingFinished: root.submitPrices()
                }
            }
        }
    }
}
