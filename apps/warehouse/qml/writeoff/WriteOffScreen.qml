import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The write-off section: the catalogue and the list side by side on a wide window; on a narrower one
// the catalogue alone, with the list in a sheet opened from a bar at the bottom. Everything shown
// comes from WriteOffScreenController.
Rectangle {
    id: root
    objectName: "writeOffScreen"
    color: AppTheme.background

    readonly property real windowWidth: Window.window ? Window.window.width : width
    readonly property bool wide: windowWidth >= AppTheme.wideWidth

    WriteOffScreenController {
        id: writeOffCtl
        objectName: "writeOffController"
        windowWidth: root.windowWidth
        onConfirmRequested: (title, text) => confirm.ask(title, text)
        onPosted: closeSheet => { if (closeSheet) sheet.close() }
        onSheetRequested: if (!root.wide) sheet.open()
    }

    RowLayout {
        anchors.fill: parent
        anchors.bottomMargin: bar.visible ? bar.height : 0
        spacing: 0

        WriteOffCatalogPane {
            ctl: writeOffCtl
            windowWidth: root.windowWidth
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
        Rectangle {
            visible: root.wide
            Layout.fillHeight: true
            implicitWidth: 1
            color: AppTheme.current.dividerColor
        }
        Rectangle {
            visible: root.wide
            Layout.preferredWidth: 420
            Layout.fillHeight: true
            color: AppTheme.current.surface
            Loader {
                anchors.fill: parent
                active: root.wide
                Component.onCompleted: setSource("WriteOffPane.qml", { ctl: writeOffCtl, compact: false })
            }
        }
    }

    // Narrow: the bar that opens the sheet, shown while there are lines.
    Rectangle {
        id: bar
        objectName: "writeOffBar"
        visible: !root.wide && writeOffCtl.lineCount > 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 64
        color: AppTheme.current.surface
        Rectangle { anchors.top: parent.top; width: parent.width; height: 1; color: AppTheme.current.dividerColor }
        MouseArea { anchors.fill: parent; onClicked: sheet.open() }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 12
            Rectangle {
                implicitWidth: Math.max(32, qty.implicitWidth + 16)
                implicitHeight: 28
                radius: 14
                color: AppTheme.error
                Label { id: qty; anchors.centerIn: parent; text: writeOffCtl.totalQty; color: AppTheme.onAccent
                        font: AppTypography.labelLarge.font }
            }
            Label {
                text: "Списание"
                font: AppTypography.labelLarge.font
                color: AppTheme.current.onSurface
                Layout.fillWidth: true
            }
            Label {
                objectName: "barTotal"
                text: writeOffCtl.owner ? writeOffCtl.totalCostText : writeOffCtl.lineBadge
                font: AppTypography.labelLarge.font
                color: AppTheme.errorText
            }
            VXIcon { name: "expand"; size: 22; color: AppTheme.current.onSurface }
        }
    }

    // Narrow: the list as a bottom sheet, opening at 85 % of the window and dragged up to 95 %.
    VXBottomSheet {
        id: sheet
        objectName: "writeOffSheet"
        openShare: 0.85
        WriteOffPane {
            anchors.fill: parent
            ctl: writeOffCtl
            compact: root.windowWidth < AppTheme.mediumWidth
        }
    }

    VXDialog {
        id: confirm
        objectName: "confirmDialog"
        maxWidth: 420
        property string message
        property bool answered: false

        function ask(title: string, text: string) {
            confirm.title = title
            confirm.message = text
            confirm.answered = false
            confirm.open()
        }

        // After "Списать" has had its say, whichever of the two signals comes first.
        onClosed: closeCheck.start()
        Timer { id: closeCheck; interval: 0; onTriggered: if (!confirm.answered) writeOffCtl.cancelWriteOff() }

        contentItem: Label {
            text: confirm.message
            wrapMode: Text.Wrap
            font: AppTypography.bodyMedium.font
            color: AppTheme.current.onSurface
        }
        footer: DialogButtonBox {
            Button {
                objectName: "cancelButton"
                text: "Отмена"
                flat: true
                font.capitalization: Font.MixedCase
                DialogButtonBox.buttonRole: Dialog.RejectRole
            }
            Button {
                id: confirmButton
                objectName: "confirmButton"
                text: "Списать"
                font.capitalization: Font.MixedCase
                DialogButtonBox.buttonRole: Dialog.AcceptRole
                contentItem: Label {
                    text: confirmButton.text
                    color: AppTheme.onAccent
                    font: AppTypography.labelLarge.font
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    implicitHeight: 40
                    implicitWidth: 96
                    radius: 10
                    color: confirmButton.pressed ? Qt.darker(AppTheme.error, 1.15) : AppTheme.error
                }
            }
        }
        onAccepted: {
            confirm.answered = true
            writeOffCtl.confirmWriteOff()
        }
    }
}
