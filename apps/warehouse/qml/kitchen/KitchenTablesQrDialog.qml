import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// "Статический QR-код: <стол>": the table's QR picture over the logo, its name and zone, on a white
// panel as it would be printed. "Печать" closes and reports the picture as sent to the printer.
VXDialog {
    id: dialog
    objectName: "qrDialog"

    required property KitchenTablesScreenController ctl
    property string tableName
    property string zoneText

    function show(name: string, zone: string) {
        tableName = name
        zoneText = zone
        open()
    }

    maxWidth: 380
    title: "Статический QR-код: " + tableName

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 14

        // The printed look: light whatever the screen's theme.
        Rectangle {
            objectName: "qrPanel"
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: panel.implicitWidth + 32
            implicitHeight: panel.implicitHeight + 32
            radius: 12
            color: AppTheme.lightTheme.surface
            border.color: AppTheme.lightTheme.outline
            ColumnLayout {
                id: panel
                anchors.centerIn: parent
                spacing: 8
                Item {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 200
                    implicitHeight: 200
                    Image {
                        anchors.fill: parent
                        source: "qrc:/velkaro/receipt/images/logo_square.png"
                        fillMode: Image.PreserveAspectFit
                        opacity: 0.15
                        sourceSize.width: 200
                        sourceSize.height: 200
                    }
                    MockQrPainter {
                        objectName: "qrPicture"
                        anchors.fill: parent
                    }
                }
                Label {
                    objectName: "qrTableName"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.maximumWidth: 200
                    text: dialog.tableName
                    elide: Text.ElideRight
                    font.family: AppTypography.bodyLarge.font.family
                    font.pixelSize: AppTypography.bodyLarge.font.pixelSize
                    font.bold: true
                    color: AppTheme.lightTheme.onSurface
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: dialog.zoneText
                    font: AppTypography.bodySmall.font
                    color: AppTheme.lightTheme.mutedText
                }
            }
        }
        Label {
            Layout.fillWidth: true
            text: "Разместите этот QR-код на столе. Гости смогут отсканировать его для просмотра электронного меню или вызова официанта."
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            font: AppTypography.bodySmall.font
            color: AppTheme.current.secondaryText
        }
    }

    footer: DialogButtonBox {
        Button {
            text: "Закрыть"
            flat: true
            font.capitalization: Font.MixedCase
            DialogButtonBox.buttonRole: Dialog.RejectRole
        }
        Button {
            objectName: "printQrButton"
            flat: true
            font.capitalization: Font.MixedCase
            contentItem: RowLayout {
                spacing: 6
                VXIcon { name: "print"; size: 18; color: AppTheme.primaryText }
                Label {
                    text: "Печать"
                    font: AppTypography.labelLarge.font
                    color: AppTheme.primaryText
                }
            }
            onClicked: {
                dialog.close()
                dialog.ctl.printQr()
            }
        }
    }
}
