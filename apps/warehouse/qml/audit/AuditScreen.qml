import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The stock count section: the start view without a held audit, the count pane with one; the exit
// and completion dialogs. Everything shown comes from AuditScreenController.
Rectangle {
    id: root
    objectName: "auditScreen"
    color: AppTheme.background

    readonly property real windowWidth: Window.window ? Window.window.width : width

    AuditScreenController {
        id: auditCtl
        objectName: "auditController"
        windowWidth: root.windowWidth
        onExitRequested: exitDialog.open()
        onCompleteRequested: (checked, total, match, surplus, shortage, allChecked) =>
            completeDialog.ask(checked, total, match, surplus, shortage, allChecked)
    }

    AuditStartView {
        anchors.fill: parent
        visible: !auditCtl.held
        ctl: auditCtl
    }

    AuditCountPane {
        anchors.fill: parent
        visible: auditCtl.held
        ctl: auditCtl
    }

    VXDialog {
        id: exitDialog
        objectName: "exitDialog"
        maxWidth: 440
        title: "Выйти из ревизии?"

        contentItem: ColumnLayout {
            spacing: 16
            Label {
                Layout.fillWidth: true
                text: "Вы можете сохранить как черновик или отменить."
                wrapMode: Text.Wrap
                font: AppTypography.bodyMedium.font
                color: AppTheme.current.onSurface
            }
            ColumnLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 0
                Button {
                    objectName: "exitCancelAudit"
                    Layout.alignment: Qt.AlignRight
                    text: "Отменить ревизию"
                    flat: true
                    font.capitalization: Font.MixedCase
                    Material.foreground: AppTheme.errorText
                    onClicked: {
                        exitDialog.close()
                        auditCtl.cancelAudit()
                    }
                }
                Button {
                    objectName: "exitSaveDraft"
                    Layout.alignment: Qt.AlignRight
                    text: "Сохранить черновик"
                    flat: true
                    font.capitalization: Font.MixedCase
                    onClicked: {
                        exitDialog.close()
                        auditCtl.saveDraft()
                    }
                }
                Button {
                    objectName: "exitContinue"
                    Layout.alignment: Qt.AlignRight
                    text: "Продолжить"
                    flat: true
                    font.capitalization: Font.MixedCase
                    Material.foreground: AppTheme.primaryText
                    onClicked: exitDialog.close()
                }
            }
        }
    }

    VXDialog {
        id: completeDialog
        objectName: "completeDialog"
        maxWidth: 440
        title: "Завершить ревизию?"

        property int checked
        property int total
        property int match
        property int surplus
        property int shortage
        property bool allChecked: true

        function ask(checked: int, total: int, match: int, surplus: int, shortage: int, allChecked: bool) {
            completeDialog.checked = checked
            completeDialog.total = total
            completeDialog.match = match
            completeDialog.surplus = surplus
            completeDialog.shortage = shortage
            completeDialog.allChecked = allChecked
            completeDialog.open()
        }

        contentItem: ColumnLayout {
            spacing: 6
            Label {
                text: "Итоги:"
                font.family: AppTypography.bodyMedium.font.family
                font.pixelSize: AppTypography.bodyMedium.font.pixelSize
                font.weight: Font.Bold
                color: AppTheme.current.onSurface
            }
            Label {
                text: "• Проверено: " + completeDialog.checked + " из " + completeDialog.total
                font: AppTypography.bodyMedium.font
                color: AppTheme.current.onSurface
            }
            Label {
                text: "• Совпадает: " + completeDialog.match
                font: AppTypography.bodyMedium.font
                color: AppTheme.successText
            }
            Label {
                text: "• Излишек: " + completeDialog.surplus
                font: AppTypography.bodyMedium.font
                color: AppTheme.infoText
            }
            Label {
                text: "• Недостача: " + completeDialog.shortage
                font: AppTypography.bodyMedium.font
                color: AppTheme.errorText
            }
            Control {
                objectName: "uncheckedWarning"
                visible: !completeDialog.allChecked
                Layout.fillWidth: true
                Layout.topMargin: 8
                padding: 10
                background: Rectangle {
                    radius: 10
                    color: Qt.rgba(AppTheme.warning.r, AppTheme.warning.g, AppTheme.warning.b, 0.12)
                    border.color: Qt.rgba(AppTheme.warning.r, AppTheme.warning.g, AppTheme.warning.b, 0.5)
                }
                contentItem: RowLayout {
                    spacing: 8
                    VXIcon { name: "warning"; size: 20; color: AppTheme.warningText }
                    Label {
                        Layout.fillWidth: true
                        text: "Непроверенные товары не будут изменены."
                        wrapMode: Text.Wrap
                        font: AppTypography.bodySmall.font
                        color: AppTheme.warningText
                    }
                }
            }
            Label {
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: "Остатки будут скорректированы по фактическим данным."
                wrapMode: Text.Wrap
                font: AppTypography.bodySmall.font
                color: AppTheme.current.mutedText
            }
        }
        footer: DialogButtonBox {
            Button {
                objectName: "completeCancel"
                text: "Отмена"
                flat: true
                font.capitalization: Font.MixedCase
                DialogButtonBox.buttonRole: Dialog.RejectRole
            }
            Button {
                id: applyButton
                objectName: "completeApply"
                text: "Применить"
                enabled: !auditCtl.busy
                font.capitalization: Font.MixedCase
                DialogButtonBox.buttonRole: Dialog.AcceptRole
                contentItem: Label {
                    text: applyButton.text
                    color: AppTheme.onAccent
                    font: AppTypography.labelLarge.font
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    implicitHeight: 40
                    implicitWidth: 110
                    radius: 10
                    color: applyButton.pressed ? AppTheme.primaryPressed : AppTheme.primary
                }
            }
        }
        onAccepted: auditCtl.confirmComplete()
    }
}
