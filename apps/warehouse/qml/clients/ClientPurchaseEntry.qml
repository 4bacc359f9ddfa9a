pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem

// One purchase of the client's history: its total, date and paid or owed state; a tap unfolds the
// lines, the payment method, the discount, the cashier and the note.
ColumnLayout {
    id: entry
    required property var modelData
    required property int index
    property bool expanded: false
    spacing: 0

    Rectangle { Layout.fillWidth: true; implicitHeight: 1; visible: entry.index > 0; color: AppTheme.current.outline; opacity: 0.4 }
    ItemDelegate {
        objectName: "purchaseEntry"
        Layout.fillWidth: true
        onClicked: entry.expanded = !entry.expanded
        contentItem: GridLayout {
            columns: 2
            rowSpacing: 2
            Label { Layout.fillWidth: true; text: "Покупка"; font.weight: Font.DemiBold; color: AppTheme.current.onSurface }
            Label { text: entry.modelData.totalText; font.weight: Font.DemiBold; color: AppTheme.current.onSurface }
            Label { Layout.fillWidth: true; text: entry.modelData.date; color: AppTheme.current.mutedText; font: AppTypography.bodySmall.font }
            Label {
                text: entry.modelData.statusText
                color: entry.modelData.owes ? AppTheme.errorText : AppTheme.successText
                font: AppTypography.bodySmall.font
            }
        }
    }
    Rectangle {
        Layout.fillWidth: true
        Layout.bottomMargin: 8
        visible: entry.expanded
        implicitHeight: detail.implicitHeight + 24
        radius: 10
        color: Qt.rgba(AppTheme.current.onSurface.r, AppTheme.current.onSurface.g, AppTheme.current.onSurface.b, 0.08)
        ColumnLayout {
            id: detail
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 12
            spacing: 4
            Label { text: "Товары:"; font.weight: Font.DemiBold; color: AppTheme.current.onSurface }
            Repeater {
                model: entry.modelData.lines
                delegate: RowLayout {
                    id: line
                    required property var modelData
                    Layout.fillWidth: true
                    Label { Layout.fillWidth: true; elide: Text.ElideRight; text: line.modelData.name + " x" + line.modelData.quantity; color: AppTheme.current.onSurface }
                    Label { text: line.modelData.amount; color: AppTheme.current.onSurface }
                }
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.current.outline; opacity: 0.4 }
            ClientAmountRow { caption: "Способ оплаты:"; value: entry.modelData.method }
            ClientAmountRow {
                visible: entry.modelData.discountText.length > 0
                caption: "Скидка:"
                value: entry.modelData.discountText
                valueColor: AppTheme.errorText
            }
            ClientAmountRow {
                visible: entry.modelData.employee.length > 0
                caption: "Кассир:"
                value: entry.modelData.employee
            }
            Label { visible: entry.modelData.notes.length > 0; text: "Заметка:"; color: AppTheme.current.mutedText }
            Label {
                Layout.fillWidth: true
                visible: entry.modelData.notes.length > 0
                text: entry.modelData.notes
                wrapMode: Text.Wrap
                color: AppTheme.current.onSurface
            }
        }
    }
}
