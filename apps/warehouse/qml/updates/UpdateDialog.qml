import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The update dialog: a newer release, its download with progress, and the start of its installer.
// Back, Escape and a tap outside close it only while the update is not forced and not downloading.
VXDialog {
    id: dialog
    objectName: "updateDialog"

    readonly property UpdateDialogController controller: updateCtl

    maxWidth: 380
    focus: true
    closePolicy: updateCtl.dismissible ? (Popup.CloseOnEscape | Popup.CloseOnPressOutside) : Popup.NoAutoClose
    padding: 24

    UpdateDialogController {
        id: updateCtl
        objectName: "updateDialogCtl"
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 14

        Rectangle {
            id: badge
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 64
            implicitHeight: 64
            radius: 32
            readonly property color tone: updateCtl.stage === "done" ? AppTheme.success
                                          : updateCtl.stage === "error" ? AppTheme.error : AppTheme.primary
            color: Qt.rgba(tone.r, tone.g, tone.b, 0.14)
            VXIcon {
                objectName: "updateStageIcon"
                anchors.centerIn: parent
                name: updateCtl.stage === "done" ? "check_circle" : updateCtl.stage === "error" ? "error" : "system_update"
                size: 34
                color: badge.tone
            }
        }

        Label {
            objectName: "updateTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: updateCtl.title
            font: AppTypography.headlineSmall.font
            color: AppTheme.current.onSurface
        }

        Label {
            objectName: "updateVersion"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: updateCtl.versionText
            font: AppTypography.bodyMedium.font
            color: AppTheme.current.secondaryText
        }

        Rectangle {
            objectName: "updateNotes"
            Layout.fillWidth: true
            visible: updateCtl.stage === "prompt" && updateCtl.releaseNotes.length > 0
            implicitHeight: notesColumn.implicitHeight + 24
            radius: 12
            color: AppTheme.current.surfaceContainerHighest
            ColumnLayout {
                id: notesColumn
                anchors.fill: parent
                anchors.margins: 12
                spacing: 6
                Label {
                    text: "Что нового:"
                    font: AppTypography.labelLarge.font
                    color: AppTheme.current.onSurface
                }
                Label {
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    text: updateCtl.releaseNotes
                    font: AppTypography.bodyMedium.font
                    color: AppTheme.current.secondaryText
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            visible: updateCtl.stage === "downloading"
            spacing: 8
            ProgressBar {
                objectName: "updateProgress"
                Layout.fillWidth: true
                indeterminate: updateCtl.progress <= 0
                value: updateCtl.progress
            }
            Label {
                objectName: "updateStatus"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: updateCtl.statusText
                font: AppTypography.bodySmall.font
                color: AppTheme.current.secondaryText
            }
        }

        Rectangle {
            objectName: "updateErrorBox"
            Layout.fillWidth: true
            visible: updateCtl.stage === "error" && updateCtl.errorText.length > 0
            implicitHeight: errorLabel.implicitHeight + 24
            radius: 10
            color: Qt.rgba(AppTheme.error.r, AppTheme.error.g, AppTheme.error.b, 0.12)
            border.color: Qt.rgba(AppTheme.error.r, AppTheme.error.g, AppTheme.error.b, 0.4)
            Label {
                id: errorLabel
                objectName: "updateErrorText"
                anchors.fill: parent
                anchors.margins: 12
                wrapMode: Text.WordWrap
                text: updateCtl.errorText
                font: AppTypography.bodyMedium.font
                color: AppTheme.errorText
            }
        }

        VXButton {
            objectName: "updateNowButton"
            visible: updateCtl.stage === "prompt"
            Layout.fillWidth: true
            icon: "download"
            text: "Обновить сейчас"
            action: () => updateCtl.startUpdate()
        }
        VXButton {
            objectName: "updateLaterButton"
            Layout.alignment: Qt.AlignHCenter
            visible: updateCtl.stage === "prompt" && !updateCtl.forced
            variant: VXButtonVariant.Text
            text: "Позже"
            action: () => dialog.close()
        }
        Label {
            objectName: "updateForcedNote"
            Layout.fillWidth: true
            visible: updateCtl.stage === "prompt" && updateCtl.forced
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "Это обязательное обновление"
            font: AppTypography.bodySmall.font
            color: AppTheme.errorText
        }

        Button {
            id: installButton
            objectName: "updateInstallButton"
            Layout.fillWidth: true
            visible: updateCtl.stage === "done"
            onClicked: updateCtl.launchInstaller()
            background: Rectangle {
                implicitHeight: 48
                radius: 12
                color: installButton.pressed ? AppTheme.successPressed : AppTheme.success
            }
            contentItem: Item {
                implicitHeight: 24
                Row {
                    anchors.centerIn: parent
                    spacing: 8
                    VXIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "refresh"
                        size: 20
                        color: AppTheme.onAccent
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Установить и перезапустить"
                        color: AppTheme.onAccent
                        font: AppTypography.labelLarge.font
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            visible: updateCtl.stage === "error"
            spacing: 10
            VXButton {
                objectName: "updateManualButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1  // equal halves, whatever their texts
                variant: VXButtonVariant.Outlined
                text: "Скачать вручную"
                action: () => updateCtl.openInBrowser()
            }
            VXButton {
                objectName: "updateRetryButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1  // equal halves, whatever their texts
                text: "Повторить"
                action: () => updateCtl.startUpdate()
            }
        }
    }
}
