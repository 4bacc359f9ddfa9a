import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// One payment method: name, active flag and the QR picture the till shows. Made with the method's
// id (empty for a new one); its rules live in the PaymentMethodEditorController.
VXBottomSheet {
    id: sheet
    objectName: "editPaymentMethodSheet"

    property string methodId: ""
    readonly property PaymentMethodEditorController editor: ctl

    readonly property string pictureUrl: String(ctl.imageSource)
    onOpened: if (ctl.isNew) nameField.forceActiveFocus()

    openShare: 0.94
    maxWidth: 640
    contentTop: 28
    fitHeight: content.implicitHeight + 48
    draggable: false

    enter: Transition { NumberAnimation { property: "y"; from: sheet.parent ? sheet.parent.height : 0; duration: 200; easing.type: Easing.OutCubic } }

    PaymentMethodEditorController {
        id: ctl
        objectName: "paymentMethodEditorCtl"
        methodId: sheet.methodId
        onFinished: sheet.close()
    }

    Flickable {
        anchors.fill: parent
        contentHeight: content.implicitHeight + 20
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: content
            x: 20
            width: parent.width - 40
            spacing: 14

            RowLayout {
                Layout.fillWidth: true
                Label {
                    Layout.fillWidth: true
                    text: ctl.title
                    font: AppTypography.headlineSmall.font
                    color: AppTheme.current.onSurface
                    elide: Text.ElideRight
                }
                ToolButton {
                    objectName: "deleteMethodButton"
                    visible: !ctl.isNew
                    enabled: !ctl.busy
                    onClicked: confirmDelete.open()
                    contentItem: VXIcon { name: "delete"; size: 22; color: AppTheme.errorText }
                }
            }

            VXCard {
                Layout.fillWidth: true
                padding: 14
                ColumnLayout {
                    spacing: 8
                    TextField {
                        id: nameField
                        objectName: "methodNameField"
                        Layout.fillWidth: true
                        placeholderText: "Название (Например: Mbank, Kaspi)"
                        leftPadding: 40
                        text: ctl.name
                        onTextEdited: ctl.name = text
                        VXIcon { x: 10; anchors.verticalCenter: parent.verticalCenter; name: "payments"; size: 20; color: AppTheme.current.mutedText }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Label { Layout.fillWidth: true; text: "Активен"; color: AppTheme.current.onSurface }
                        Switch {
                            objectName: "methodActiveSwitch"
                            checked: ctl.active
                            onToggled: ctl.active = checked
                        }
                    }
                }
            }

            Label {
                text: "QR КОД ДЛЯ ОПЛАТЫ"
                font: AppTypography.labelMedium.font
                color: AppTheme.current.mutedText
            }
            AbstractButton {
                id: pictureBox
                objectName: "qrPictureBox"
                Layout.fillWidth: true
                Layout.preferredHeight: 140
                onClicked: gallery.open()
                background: Rectangle {
                    radius: 12
                    color: AppTheme.current.surfaceContainerHighest
                    border.color: AppTheme.current.outline
                }
                contentItem: Item {
                    Image {
                        anchors.fill: parent
                        anchors.margins: 8
                        visible: ctl.pickedShown
                        source: ctl.pickedShown ? sheet.pictureUrl : ""
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                    }
                    CachedImageWidget {
                        anchors.fill: parent
                        anchors.margins: 8
                        visible: !ctl.pickedShown && sheet.pictureUrl !== ""
                        imageUrl: visible ? sheet.pictureUrl : ""
                        fit: CachedImageView.Contain
                    }
                    ColumnLayout {
                        anchors.centerIn: parent
                        visible: sheet.pictureUrl === ""
                        spacing: 6
                        VXIcon { Layout.alignment: Qt.AlignHCenter; name: "qr_code_scanner"; size: 40; color: AppTheme.current.mutedText }
                        Label {
                            Layout.alignment: Qt.AlignHCenter
                            text: "Нажмите, чтобы загрузить изображение"
                            font: AppTypography.bodySmall.font
                            color: AppTheme.current.mutedText
                        }
                    }
                }
            }
            Button {
                objectName: "removePhotoButton"
                Layout.alignment: Qt.AlignRight
                visible: ctl.canRemovePhoto
                flat: true
                text: "Удалить фото"
                Material.foreground: AppTheme.errorText
                onClicked: ctl.removePhoto()
            }

            VXButton {
                objectName: "saveMethodButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 52
                text: "СОХРАНИТЬ"
                loading: ctl.busy
                action: () => ctl.save()
            }
        }
    }

    FileDialog {
        id: gallery
        title: "Галерея"
        nameFilters: ["Изображения (*.jpg *.jpeg *.png *.webp *.bmp)"]
        onAccepted: ctl.galleryPicked(selectedFile)
    }

    SettingsConfirmDialog {
        id: confirmDelete
        title: "Удалить?"
        question: ctl.deleteQuestion()
        cancelText: "ОТМЕНА"
        confirmText: "УДАЛИТЬ"
        onAboutToShow: question = ctl.deleteQuestion()
        onConfirmed: ctl.confirmDelete()
    }
}
