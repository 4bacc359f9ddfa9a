pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The client's debt on the error colour's tint: the amount with "Погасить", and once the history
// has loaded what the purchases ran up, what was paid back and the unpaid purchases behind it.
Rectangle {
    id: card
    objectName: "debtCard"

    property ClientProfileController profile: null
    readonly property color divider: Qt.rgba(AppTheme.error.r, AppTheme.error.g, AppTheme.error.b, 0.25)

    signal repayRequested()

    visible: profile !== null && profile.hasDebt
    implicitHeight: debtColumn.implicitHeight + 28
    radius: 12
    color: Qt.rgba(AppTheme.error.r, AppTheme.error.g, AppTheme.error.b, 0.10)
    border.width: 1
    border.color: Qt.rgba(AppTheme.error.r, AppTheme.error.g, AppTheme.error.b, 0.35)

    ColumnLayout {
        id: debtColumn
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 14
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            ColumnLayout {
                spacing: 2
                Label { text: "Текущий долг"; color: AppTheme.errorText; font: AppTypography.labelMedium.font }
                Label {
                    objectName: "debtAmount"
                    text: card.profile ? card.profile.debtText : ""
                    color: AppTheme.errorText
                    font.pixelSize: 22
                    font.weight: Font.Bold
                }
            }
            Item { Layout.fillWidth: true }
            VXButton {
                objectName: "repayButton"
                text: "Погасить"
                action: () => card.repayRequested()
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            visible: card.profile !== null && card.profile.historyStatus === ClientProfileController.Ready
            spacing: 6
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: card.divider }
            ClientAmountRow {
                caption: "Накоплено по покупкам:"
                captionColor: AppTheme.current.onSurface
                value: card.profile ? card.profile.accumulatedText : ""
                valueObjectName: "accumulated"
            }
            ClientAmountRow {
                caption: "Всего выплачено:"
                captionColor: AppTheme.successText
                value: card.profile ? card.profile.paidText : ""
                valueColor: AppTheme.successText
                valueObjectName: "paidBack"
            }
            ColumnLayout {
                Layout.fillWidth: true
                visible: card.profile !== null && card.profile.debtRows.length > 0
                spacing: 6
                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: card.divider }
                VXSectionHeader { text: "История возникновения долга" }
                Repeater {
                    model: card.profile ? card.profile.debtRows : []
                    delegate: ClientAmountRow {
                        required property var modelData
                        caption: modelData.date
                        value: modelData.amount
                        valueColor: AppTheme.errorText
                    }
                }
                Label {
                    objectName: "moreUnpaid"
                    visible: text.length > 0
                    text: card.profile ? card.profile.moreText : ""
                    color: AppTheme.current.mutedText
                    font: AppTypography.bodySmall.font
                }
            }
        }
    }
}
