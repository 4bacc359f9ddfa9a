pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The company's own payment methods: a tile each with its QR badge and switch. Adding and editing
// close this sheet first; the opener then shows EditPaymentMethodSheet for the method asked for.
VXBottomSheet {
    id: sheet
    objectName: "paymentMethodsSheet"

    // After the sheet has closed: the edit sheet for a new method, or for this one.
    signal addRequested()
    signal editRequested(string methodId)

    openShare: 0.7
    maxShare: 0.92
    minShare: 0.5
    closeBelow: 0.4
    maxWidth: 760
    contentTop: 24

    function leaveFor(methodId) {
        close()
        if (methodId === "") addRequested()
        else editRequested(methodId)
    }

    PaymentMethodsSheetController {
        id: ctl
        objectName: "paymentMethodsSheetCtl"
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: "Способы оплаты"
                    font: AppTypography.headlineSmall.font
                    color: AppTheme.current.onSurface
                    elide: Text.ElideRight
                }
                Label {
                    Layout.fillWidth: true
                    text: "Кастомные способы с QR кодами для кассы"
                    font: AppTypography.bodySmall.font
                    color: AppTheme.current.mutedText
                    wrapMode: Text.Wrap
                }
            }
            RoundButton {
                objectName: "addMethodButton"
                highlighted: true
                Material.accent: AppTheme.primary
                icon.width: 0
                onClicked: sheet.leaveFor("")
                VXIcon { anchors.centerIn: parent; name: "add"; size: 22; color: AppTheme.onAccent }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            VXSpinner {
                anchors.centerIn: parent
                visible: ctl.loading
                running: visible
            }
            Label {
                objectName: "methodsError"
                anchors.centerIn: parent
                width: parent.width
                visible: ctl.errorText !== ""
                text: ctl.errorText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: AppTheme.errorText
            }
            ColumnLayout {
                objectName: "methodsEmpty"
                anchors.centerIn: parent
                visible: !ctl.loading && ctl.errorText === "" && ctl.methods.length === 0
                spacing: 12
                VXIcon { Layout.alignment: Qt.AlignHCenter; name: "payments"; size: 64; color: AppTheme.current.mutedText }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: "Нет добавленных способов оплаты"
                    color: AppTheme.current.mutedText
                }
            }
            ListView {
                id: list
                objectName: "methodsList"
                anchors.fill: parent
                visible: ctl.methods.length > 0
                clip: true
                spacing: 8
                bottomMargin: 16
                model: ctl.methods
                delegate: VXCard {
                    id: tile
                    required property var modelData
                    objectName: "methodTile"
                    width: ListView.view.width
                    padding: 10
                    rightPadding: 4
                    tapAction: () => sheet.leaveFor(tile.modelData.id)

                    RowLayout {
                        spacing: 12
                        Rectangle {
                            objectName: "qrBadge"
                            implicitWidth: 44
                            implicitHeight: 44
                            radius: 10
                            color: tile.modelData.hasQr ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.14)
                                                        : AppTheme.current.surfaceContainerHighest
                            VXIcon {
                                anchors.centerIn: parent
                                name: tile.modelData.hasQr ? "qr_code_2" : "payments"
                                size: 24
                                color: tile.modelData.hasQr ? AppTheme.primaryText : AppTheme.current.mutedText
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                text: tile.modelData.name
                                font.weight: Font.DemiBold
                                elide: Text.ElideRight
                                color: AppTheme.current.onSurface
                            }
                            Label {
                                visible: tile.modelData.hasQr
                                text: "Прикреплён QR код"
                                font: AppTypography.bodySmall.font
                                color: AppTheme.primaryText
                            }
                        }
                        Switch {
                            objectName: "methodSwitch"
                            checked: tile.modelData.active
                            onToggled: ctl.toggleStatus(tile.modelData.id, checked)
                        }
                    }
                }
            }
        }
    }
}
