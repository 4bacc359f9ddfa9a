pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The receipt of the sale just posted, drawn as it comes out on paper, with "Закрыть", "В галерею"
// and "Печать". The card is white on every look: it is the paper. Closing and printing also ask the
// cart sheet of a narrow window to close (dismissed); a tap outside only closes the dialog.
VXDialog {
    id: dialog
    maxWidth: 0
    objectName: "receiptDialog"

    property ReceiptDialogController ctl: null
    readonly property themeData paper: AppTheme.lightTheme
    readonly property color ink: paper.secondaryText
    readonly property color ruleInk: Qt.rgba(paper.mutedText.r, paper.mutedText.g, paper.mutedText.b, 0.55)

    signal dismissed()

    function show(receipt) {
        ctl = receipt
        open()
    }

    padding: 16
    height: Math.min(implicitHeight, parent ? parent.height - 32 : implicitHeight)

    header: RowLayout {
        spacing: 8
        Item { implicitWidth: 16 }
        VXIcon { name: "receipt"; size: 22; color: AppTheme.primaryText
                           Layout.topMargin: 20 }
        Label {
            Layout.topMargin: 20
            Layout.fillWidth: true
            text: "Чек"
            font: AppTypography.headlineSmall.font
            color: AppTheme.current.onSurface
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        implicitWidth: cardFrame.width
        implicitHeight: cardFrame.height
        contentWidth: cardFrame.width
        contentHeight: cardFrame.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Item {
            id: cardFrame
            x: Math.max(0, (scroller.width - width) / 2)
            width: card.width + 8
            height: card.height + 8
            // A light shadow under the paper.
            Rectangle {
                x: 4
                y: 6
                width: card.width
                height: card.height
                radius: 4
                color: AppTheme.shadow
            }
            Rectangle {
                id: card
                objectName: "receiptCard"
                x: 4
                y: 2
                width: dialog.ctl ? dialog.ctl.cardWidth : 300
                height: body.implicitHeight + 32
                radius: 4
                color: dialog.paper.surface
                border.color: dialog.paper.outline

                ColumnLayout {
                    id: body
                    x: 16
                    y: 16
                    width: card.width - 32
                    spacing: 2

                    Repeater {
                        model: dialog.ctl ? dialog.ctl.lines : []
                        delegate: Item {
                            id: line
                            required property var modelData
                            Layout.fillWidth: true
                            implicitHeight: line.modelData.kind === 2 ? rowLeft.implicitHeight : single.implicitHeight

                            // A text line or a rule.
                            Label {
                                id: single
                                objectName: "receiptLine"
                                visible: line.modelData.kind !== 2
                                width: parent.width
                                clip: true
                                text: line.modelData.left
                                horizontalAlignment: line.modelData.centred ? Text.AlignHCenter : Text.AlignLeft
                                wrapMode: line.modelData.kind === 1 ? Text.NoWrap : Text.Wrap
                                font.family: "monospace"
                                font.pixelSize: line.modelData.size
                                font.bold: line.modelData.bold
                                color: line.modelData.kind === 1 ? dialog.ruleInk : dialog.ink
                            }
                            // A row: the text at the left, cut when too long, the amount at the right.
                            RowLayout {
                                visible: line.modelData.kind === 2
                                width: parent.width
                                spacing: 6
                                Label {
                                    id: rowLeft
                                    objectName: "receiptRowLeft"
                                    Layout.fillWidth: true
                                    text: line.modelData.left
                                    elide: Text.ElideRight
                                    font.family: "monospace"
                                    font.pixelSize: 11
                                    font.bold: line.modelData.bold
                                    color: dialog.ink
                                }
                                Label {
                                    objectName: "receiptRowRight"
                                    text: line.modelData.right
                                    font.family: "monospace"
                                    font.pixelSize: 11
                                    font.bold: line.modelData.bold
                                    color: line.modelData.accent ? dialog.paper.errorText : dialog.ink
                                }
                            }
                        }
                    }

                    Item { implicitHeight: 6 }
                    Item {
                        Layout.alignment: Qt.AlignHCenter
                        implicitWidth: 60
                        implicitHeight: 60
                        Image {
                            id: logo
                            anchors.fill: parent
                            source: "qrc:/velkaro/receipt/images/logo_square.png"
                            fillMode: Image.PreserveAspectFit
                            sourceSize.width: 120
                            sourceSize.height: 120
                            smooth: true
                        }
                        VXIcon {
                            anchors.centerIn: parent
                            visible: logo.status === Image.Error
                            name: "receipt"
                            size: 40
                            color: dialog.paper.mutedText
                        }
                    }
                    Label {
                        Layout.alignment: Qt.AlignHCenter
                        text: "Velkaro"
                        font.family: "monospace"
                        font.pixelSize: 14
                        font.bold: true
                        color: dialog.ink
                    }
                }
            }
        }
    }

    // The buttons keep their margins when the card is narrower than they are (58 mm paper).
    footer: Item {
        implicitWidth: actions.implicitWidth + 24
        implicitHeight: actions.implicitHeight + 8
        RowLayout {
            id: actions
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.top: parent.top
            spacing: 0
            Button {
                objectName: "receiptClose"
                text: "Закрыть"
                flat: true
                font.capitalization: Font.MixedCase
                onClicked: {
                    dialog.close()
                    dialog.dismissed()
                }
            }
            Button {
                id: gallery
                objectName: "receiptSave"
                flat: true
                font.capitalization: Font.MixedCase
                onClicked: if (dialog.ctl) dialog.ctl.saveCard(card)
                contentItem: Row {
                    spacing: 6
                    VXIcon { name: "photo"; size: 18; color: AppTheme.primaryText
                                       anchors.verticalCenter: parent.verticalCenter }
                    Label { text: "В галерею"; font: gallery.font; color: AppTheme.primaryText
                            anchors.verticalCenter: parent.verticalCenter }
                }
            }
            Button {
                id: printButton
                objectName: "receiptPrint"
                highlighted: true
                font.capitalization: Font.MixedCase
                onClicked: {
                    if (dialog.ctl) dialog.ctl.print()
                    dialog.close()
                    dialog.dismissed()
                }
                contentItem: Row {
                    spacing: 6
                    VXIcon { name: "print"; size: 18; color: AppTheme.onAccent
                                       anchors.verticalCenter: parent.verticalCenter }
                    Label { text: "Печать"; font: printButton.font; color: AppTheme.onAccent
                            anchors.verticalCenter: parent.verticalCenter }
                }
            }
        }
    }
}
