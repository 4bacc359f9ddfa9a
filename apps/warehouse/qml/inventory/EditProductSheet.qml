import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The product edit sheet, rising from the bottom over most of the window. Its state and every rule
// live in the EditProductController it is opened with.
VXBottomSheet {
    id: sheet
    objectName: "editProductSheet"

    property EditProductController editor: null

    function openFor(controller) {
        if (!controller) return
        editor = controller
        open()
    }

    openShare: 0.92
    maxWidth: 720
    // The kit's handle stands where this form's own stood; the title starts under it as before.
    contentTop: 22
    fitHeight: content.implicitHeight + 46
    draggable: false
    onClosed: editor = null

    enter: Transition { NumberAnimation { property: "y"; from: sheet.parent ? sheet.parent.height : 0; duration: 200; easing.type: Easing.OutCubic } }

    Connections {
        target: sheet.editor
        function onFinished(result) { sheet.close() }
    }

    component FieldLabel: Label {
        font: AppTypography.labelLarge.font
        color: AppTheme.current.onSurface
    }

    Flickable {
        anchors.fill: parent
        contentHeight: content.implicitHeight + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: content
            x: 20
            width: parent.width - 40
            spacing: 10
            enabled: sheet.editor !== null

            RowLayout {
                spacing: 8
                Layout.fillWidth: true
                VXIcon { name: "edit"; size: 22; color: AppTheme.primaryText }
                Label {
                    text: "Редактировать товар"
                    font: AppTypography.headlineSmall.font
                    color: AppTheme.current.onSurface
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                }
                RoundButton {
                    objectName: "deleteProductButton"
                    flat: true
                    enabled: sheet.editor && !sheet.editor.busy
                    ToolTip.visible: hovered
                    ToolTip.text: "Удалить товар"
                    onClicked: confirmDelete.open()
                    contentItem: VXIcon { name: "delete"; size: 22; color: AppTheme.errorText }
                }
                RoundButton {
                    flat: true
                    onClicked: sheet.close()
                    contentItem: VXIcon { name: "close"; size: 22; color: AppTheme.current.mutedText }
                }
            }

            AbstractButton {
                id: photoArea
                objectName: "photoArea"
                Layout.fillWidth: true
                Layout.preferredHeight: 180
                onClicked: chooser.open()
                readonly property string source: sheet.editor ? String(sheet.editor.photoSource) : ""
                readonly property bool web: source.startsWith("http")

                background: Rectangle {
                    radius: 16
                    color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.06)
                    border.width: 1
                    border.color: AppTheme.current.outline
                }
                contentItem: Item {
                    CachedImageWidget {
                        anchors.fill: parent
                        visible: photoArea.web
                        imageUrl: photoArea.web ? photoArea.source : ""
                        fit: CachedImageView.Cover
                        cornerRadius: 16
                    }
                    Image {
                        anchors.fill: parent
                        visible: !photoArea.web && photoArea.source.length > 0 && status === Image.Ready
                        source: photoArea.web ? "" : photoArea.source
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                    }
                    ColumnLayout {
                        anchors.centerIn: parent
                        spacing: 4
                        // The local photo (the image above) shows only once it has loaded.
                        visible: photoArea.source.length === 0 || (!photoArea.web && !parent.children[1].visible)
                        VXIcon {
                            Layout.alignment: Qt.AlignHCenter
                            name: "add_photo"
                            size: 40
                            color: AppTheme.primaryText
                        }
                        Label {
                            Layout.alignment: Qt.AlignHCenter
                            text: "Нажмите для добавления фото"
                            font: AppTypography.bodyMedium.font
                            color: AppTheme.current.onSurface
                        }
                        Label {
                            Layout.alignment: Qt.AlignHCenter
                            text: "Камера или галерея"
                            font: AppTypography.bodySmall.font
                            color: AppTheme.current.mutedText
                        }
                    }
                    Rectangle {
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.margins: 10
                        width: 36
                        height: 36
                        radius: 18
                        color: AppTheme.primary
                        VXIcon { anchors.centerIn: parent; name: "camera"; size: 20; color: AppTheme.onAccent }
                    }
                }
            }

            FieldLabel { text: "Название" }
            TextField {
                objectName: "nameField"
                Layout.fillWidth: true
                placeholderText: "Введите название товара"
                text: sheet.editor ? sheet.editor.name : ""
                onTextEdited: sheet.editor.name = text
            }

            RowLayout {
                spacing: 12
                Layout.fillWidth: true
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    FieldLabel { text: sheet.editor ? sheet.editor.sellingPriceLabel : "" }
                    NumberField {
                        objectName: "sellingPriceField"
                        Layout.fillWidth: true
                        placeholderText: "0"
                        kind: NumberValidator.Money
                        text: sheet.editor ? sheet.editor.sellingPrice : ""
                        onTextEdited: sheet.editor.sellingPrice = text
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    FieldLabel { text: sheet.editor ? sheet.editor.costPriceLabel : "" }
                    NumberField {
                        objectName: "costPriceField"
                        Layout.fillWidth: true
                        placeholderText: "0"
                        kind: NumberValidator.Money
                        text: sheet.editor ? sheet.editor.costPrice : ""
                        onTextEdited: sheet.editor.costPrice = text
                    }
                }
            }

            FieldLabel { text: "Штрихкод" }
            TextField {
                objectName: "barcodeField"
                Layout.fillWidth: true
                placeholderText: "Сканируйте или введите вручную"
                text: sheet.editor ? sheet.editor.barcode : ""
                onTextEdited: sheet.editor.barcode = text
            }

            FieldLabel { text: "Описание" }
            TextArea {
                objectName: "descriptionField"
                Layout.fillWidth: true
                Layout.preferredHeight: 96
                wrapMode: TextEdit.Wrap
                placeholderText: "Описание товара для приложения доставки..."
                text: sheet.editor ? sheet.editor.description : ""
                onTextChanged: if (sheet.editor && activeFocus) sheet.editor.description = text
            }

            Label {
                text: "* Изменения применяются только к этому складу"
                font: AppTypography.bodySmall.font
                color: AppTheme.current.mutedText
            }

            VXButton {
                objectName: "saveButton"
                Layout.fillWidth: true
                fullWidth: true
                text: "Сохранить"
                icon: "check_circle"
                loading: sheet.editor ? sheet.editor.busy : false
                action: () => sheet.editor.save()
                SnackBarClearance { anchors.fill: parent }
            }
        }
    }

    VXBottomSheet {
        id: chooser
        objectName: "photoChooser"
        maxWidth: 480
        contentTop: 20
        fitHeight: choice.implicitHeight + 40
        draggable: false
        PhotoSourceChooser {
            id: choice
            x: 20
            width: parent.width - 40
            heading: "Выберите источник"
            canRemove: sheet.editor !== null && sheet.editor.hasPhoto
            onCameraChosen: { chooser.close(); sheet.editor.chooseCamera() }
            onGalleryChosen: { chooser.close(); gallery.open() }
            onRemoveChosen: { sheet.editor.removePhoto(); chooser.close() }
        }
    }

    FileDialog {
        id: gallery
        title: "Галерея"
        nameFilters: ["Изображения (*.jpg *.jpeg *.png *.webp *.bmp)"]
        onAccepted: if (sheet.editor) sheet.editor.galleryPicked(selectedFile)
    }

    VXDialog {
        id: confirmDelete
        maxWidth: 420
        title: "Удалить товар?"
        Label {
            width: parent.width
            text: sheet.editor ? sheet.editor.deleteQuestion : ""
            wrapMode: Text.Wrap
            color: AppTheme.current.onSurface
        }
        footer: DialogButtonBox {
            objectName: "snackBarClearance"
            Button {
                text: "Отмена"
                flat: true
                DialogButtonBox.buttonRole: Dialog.RejectRole
            }
            Button {
                text: "Удалить"
                flat: true
                Material.foreground: AppTheme.errorText
                DialogButtonBox.buttonRole: Dialog.AcceptRole
            }
        }
        onAccepted: if (sheet.editor) sheet.editor.confirmDelete()
    }
}
