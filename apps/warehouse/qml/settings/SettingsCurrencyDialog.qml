pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// "Выберите валюту": one row per currency with the national bank's rate, the chosen one marked,
// and the time of the rates. A choice or a tap outside closes it.
VXDialog {
    id: dialog
    objectName: "settingsCurrencyDialog"
    required property SettingsScreenController ctl

    maxWidth: 320 + 48
    height: Math.min(implicitHeight, (parent ? parent.height : 800) - 48)
    padding: 24
    topPadding: 24
    header: null
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        radius: AppTheme.current.dialogRadius
        color: AppTheme.current.dialogBackground
    }

    // Declared as the popup's child, not as its content item, so the ids inside stay plain.
    ColumnLayout {
        anchors.fill: parent
        spacing: 12
        Label {
            text: "Выберите валюту"
            font: AppTypography.headlineSmall.font
            color: AppTheme.current.onSurface
        }
        Flickable {
            id: flick
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: rows.implicitHeight
            contentHeight: rows.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ColumnLayout {
                id: rows
                width: flick.width
                spacing: 0
                Repeater {
                    model: dialog.ctl.currencyRows
                    delegate: ItemDelegate {
                        id: row
                        required property var modelData
                        readonly property bool chosen: modelData.chosen === true
                        objectName: "currencyRow_" + modelData.index
                        Layout.fillWidth: true
                        implicitHeight: modelData.tall ? 72 : 56
                        padding: 0
                        onClicked: {
                            dialog.ctl.chooseCurrency(modelData.index)
                            dialog.close()
                        }
                        contentItem: RowLayout {
                            spacing: 14
                            VXIcon {
                                name: "monetization_on"
                                size: 24
                                color: row.chosen ? AppTheme.primaryText : AppTheme.current.mutedText
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Label {
                                    Layout.fillWidth: true
                                    text: row.modelData.name
                                    elide: Text.ElideRight
                                    font.family: AppTypography.bodyLarge.font.family
                                    font.pixelSize: AppTypography.bodyLarge.font.pixelSize
                                    font.weight: row.chosen ? Font.DemiBold : Font.Normal
                                    color: AppTheme.current.onSurface
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: row.modelData.subtitle
                                    font: AppTypography.bodySmall.font
                                    color: row.chosen ? AppTheme.primaryText : AppTheme.current.mutedText
                                }
                            }
                            VXIcon {
                                visible: row.chosen
                                name: "check_circle"
                                size: 22
                                color: AppTheme.primaryText
                            }
                        }
                    }
                }
            }
        }
        Item {
            Layout.fillWidth: true
            implicitHeight: Math.max(ratesText.implicitHeight, 24)
            VXSpinner {
                anchors.centerIn: parent
                width: 20
                height: 20
                color: AppTheme.primary
                visible: dialog.ctl.ratesStatus === "loading"
            }
            Label {
                id: ratesText
                objectName: "currencyRatesLine"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: dialog.ctl.ratesStatus !== "loading"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: dialog.ctl.ratesLine
                font: AppTypography.bodySmall.font
                color: dialog.ctl.ratesStatus === "error" ? AppTheme.errorText : AppTheme.current.mutedText
            }
        }
    }
}
