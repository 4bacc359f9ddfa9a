pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// "Добавить курьера": phone number (after the fixed "+996 "), name and transport. The controller
// checks the number, sends the invitation and closes the dialog when the backend has answered; an
// error stays in the dialog with what was typed.
VXDialog {
    id: dialog
    objectName: "inviteCourierDialog"

    required property CourierManagementScreenController ctl

    maxWidth: 440
    closePolicy: Popup.CloseOnEscape
    accent: AppTheme.success

    onAboutToShow: {
        phone.clear()
        name.clear()
        transport.currentIndex = 0
    }
    onClosed: ctl.closeInviteDialog()

    Connections {
        target: dialog.ctl
        function onInviteChanged() {
            if (dialog.ctl.inviteOpen && !dialog.visible)
                dialog.open()
            else if (!dialog.ctl.inviteOpen && dialog.visible)
                dialog.close()
        }
    }

    header: RowLayout {
        spacing: 10
        Item { Layout.preferredWidth: 14 }
        VXIcon {
            Layout.topMargin: 20
            name: "person_add"
            size: 24
            color: AppTheme.successText
        }
        Label {
            Layout.topMargin: 20
            Layout.fillWidth: true
            text: "Добавить курьера"
            font: AppTypography.headlineSmall.font
            color: AppTheme.current.onSurface
        }
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 14

        Label {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: "Курьер получит мгновенный доступ к заказам вашего склада. Если он уже зарегистрирован в Trivo — он будет привязан к вашему магазину."
            font: AppTypography.bodyMedium.font
            color: AppTheme.current.secondaryText
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Label {
                text: "Номер телефона *"
                font: AppTypography.labelMedium.font
                color: AppTheme.current.mutedText
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                VXIcon {
                    name: "phone"
                    size: 20
                    color: AppTheme.current.mutedText
                }
                Label {
                    text: "+996 "
                    font: AppTypography.bodyLarge.font
                    color: AppTheme.current.onSurface
                }
                TextField {
                    id: phone
                    objectName: "invitePhone"
                    Layout.fillWidth: true
                    placeholderText: "555 123 456"
                    inputMethodHints: Qt.ImhDialableCharactersOnly
                    enabled: !dialog.ctl.inviteBusy
                    onAccepted: dialog.submit()
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Label {
                text: "Имя курьера"
                font: AppTypography.labelMedium.font
                color: AppTheme.current.mutedText
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                VXIcon {
                    name: "person"
                    size: 20
                    color: AppTheme.current.mutedText
                }
                TextField {
                    id: name
                    objectName: "inviteName"
                    Layout.fillWidth: true
                    placeholderText: "Азамат"
                    enabled: !dialog.ctl.inviteBusy
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Label {
                text: "Транспорт"
                font: AppTypography.labelMedium.font
                color: AppTheme.current.mutedText
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                VXIcon {
                    name: "bike"
                    size: 20
                    color: AppTheme.current.mutedText
                }
                ComboBox {
                    id: transport
                    objectName: "inviteTransport"
                    Layout.fillWidth: true
                    textRole: "label"
                    valueRole: "value"
                    enabled: !dialog.ctl.inviteBusy
                    model: [
                        { label: "Электровелосипед", value: "bicycle" },
                        { label: "Муравей", value: "scooter" },
                        { label: "Грузовой", value: "truck" }
                    ]
                }
            }
        }

        Rectangle {
            objectName: "inviteErrorBox"
            Layout.fillWidth: true
            visible: dialog.ctl.inviteError.length > 0
            implicitHeight: errorRow.implicitHeight + 20
            radius: 10
            color: Qt.rgba(AppTheme.error.r, AppTheme.error.g, AppTheme.error.b, 0.12)
            border.color: Qt.rgba(AppTheme.error.r, AppTheme.error.g, AppTheme.error.b, 0.4)
            RowLayout {
                id: errorRow
                anchors.fill: parent
                anchors.margins: 10
                spacing: 8
                VXIcon {
                    name: "error_outline"
                    size: 20
                    color: AppTheme.errorText
                }
                Label {
                    objectName: "inviteErrorText"
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    text: dialog.ctl.inviteError
                    font: AppTypography.bodyMedium.font
                    color: AppTheme.errorText
                }
            }
        }
    }

    function submit() {
        ctl.invite(phone.text, name.text, transport.currentValue)
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        VXButton {
            objectName: "inviteCancelButton"
            Layout.bottomMargin: 16
            variant: VXButtonVariant.Text
            text: "Отмена"
            action: () => dialog.close()
        }
        VXButton {
            objectName: "inviteSubmitButton"
            Layout.bottomMargin: 16
            Layout.rightMargin: 16
            icon: "add"
            text: dialog.ctl.inviteBusy ? "Добавление..." : "Добавить"
            loading: dialog.ctl.inviteBusy
            action: () => dialog.submit()
        }
    }
}
