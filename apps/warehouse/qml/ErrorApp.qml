import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem

// The stand-alone start-up error screen: no router, no providers, no application theme.
// Black scrolling page; the user closes the window.
Rectangle {
    id: root
    objectName: "errorApp"
    color: AppTheme.fatalBackground

    required property string message
    required property string stackText

    Flickable {
        id: page
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            x: 24
            y: 24
            width: page.width - 48
            spacing: 16

            VXIcon {
                objectName: "errorIcon"
                name: "error_outline"
                color: AppTheme.fatalAccent
                size: 64
            }

            Label {
                objectName: "errorTitle"
                width: parent.width
                text: "Velkaro — Ошибка"
                color: AppTheme.onAccent
                font.pixelSize: 24
                font.bold: true
                wrapMode: Text.Wrap
            }

            Rectangle {
                width: parent.width
                height: messageText.implicitHeight + 24
                radius: 8
                color: AppTheme.fatalAccentFill
                border.color: AppTheme.fatalAccentBorder

                TextEdit {
                    id: messageText
                    objectName: "errorMessage"
                    x: 12
                    y: 12
                    width: parent.width - 24
                    text: root.message
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    color: AppTheme.fatalText
                    selectionColor: AppTheme.fatalTextSelection
                    font.family: "monospace"
                    font.pixelSize: 14
                }
            }

            Label {
                objectName: "errorStackCaption"
                text: "Stack trace:"
                color: AppTheme.onAccent
                font.pixelSize: 16
                font.bold: true
            }

            TextEdit {
                objectName: "errorStack"
                width: parent.width
                text: root.stackText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                color: AppTheme.fatalDetail
                selectionColor: AppTheme.fatalDetailSelection
                font.family: "monospace"
                font.pixelSize: 11
            }
        }
    }
}
