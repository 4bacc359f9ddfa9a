import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The service editor, rising from the bottom: photo, name, price, category and description. Its state
// and every rule live in the EditServiceController it is opened with.
VXBottomSheet {
    id: sheet
    objectName: "editServiceSheet"

    property EditServiceController editor: null

    function openFor(controller) {
        if (!controller) return
        editor = controller
        open()
    }

    openShare: 0.94
    maxWidth: 640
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
                Label {
                    objectName: "editorTitle"
                    text: sheet.editor ? sheet.editor.title : ""
                    font: AppTypography.headlineSmall.font
                    color: AppTheme.current.onSurface
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                }
                RoundButton {
                    flat: true
                    onClicked: sheet.close()
                    contentItem: VXIcon { name: "close"; size: 22; color: AppTheme.current.mutedText }
                }
            }

            AbstractButton {
                id: photoBox
                objectName: "photoBox"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 140
                Layout.preferredHeight: 140
                onClicked: chooser.open()
                readonly property string source: sheet.editor ? String(sheet.editor.photoSource) : ""
                readonly property bool web: source.startsWith("http")

                background: Rectangle {
                    radius: 20
                    color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.06)
                    border.width: 1
                    border.color: AppTheme.current.outline
                }
                contentItem: Item {}

                // The photo box's own children: an id may not sit in a deferred content item.
                Item {
                    anchors.fill: parent
                    CachedImageWidget {
                        anchors.fill: parent
                        visible: photoBox.web
                        imageUrl: photoBox.web ? photoBox.source : ""
                        fit: CachedImageView.Contain
                        cornerRadius: 20
                    }
                    Image {
                        id: localPhoto
                        anchors.fill: parent
                        anchors.margins: 1
                        visible: !photoBox.web && photoBox.source.length > 0 && localPhoto.status === Image.Ready
                        source: photoBox.web ? "" : photoBox.source
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                    }
                    VXIcon {
                        anchors.centerIn: parent
                        visible: photoBox.source.length === 0 || (!photoBox.web && !localPhoto.visible)
                        name: "add_photo"
                        size: 40
                        color: AppTheme.primaryText
                    }
                    Rectangle {
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.margins: 6
                        width: 32
                        height: 32
                        radius: 16
                        color: AppTheme.primary
                        VXIcon { anchors.centerIn: parent; name: "camera"; size: 18; color: AppTheme.onAccent }
                    }
                }
            }

            FieldLabel { text: "Название услуги *" }
            TextField {
                objectName: "nameField"
                Layout.fillWidth: true
                text: sheet.editor ? sheet.editor.name : ""
                onTextEdited: sheet.editor.name = text
            }

            FieldLabel { text: sheet.editor ? sheet.editor.priceLabel : "" }
            NumberField {
                objectName: "priceField"
                Layout.fillWidth: true
                placeholderText: "0"
                kind: NumberValidator.Money
                text: sheet.editor ? sheet.editor.price : ""
                onTextEdited: sheet.editor.price = text
            }

            FieldLabel { text: "Категория" }
            TextField {
                objectName: "categoryField"
                Layout.fillWidth: true
                text: sheet.editor ? sheet.editor.category : ""
                onTextEdited: sheet.editor.category = text
            }

            FieldLabel { text: "Описание" }
            TextArea {
                objectName: "descriptionField"
                Layout.fillWidth: true
                Layout.preferredHeight: 72
                wrapMode: TextEdit.Wrap
                text: sheet.editor ? sheet.editor.description : ""
                onTextChanged: if (sheet.editor && activeFocus) sheet.editor.description = text
            }

            RowLayout {
                spacing: 12
                Layout.fillWidth: true
                Layout.topMargin: 6
                VXButton {
                    objectName: "cancelButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "Отмена"
                    variant: VXButtonVariant.Outlined
                    enabled: sheet.editor !== null && !sheet.editor.busy
                    action: () => sheet.close()
                }
                VXButton {
                    objectName: "saveButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "Сохранить"
                    loading: sheet.editor ? sheet.editor.busy : false
                    action: () => sheet.editor.save()
                    SnackBarClearance { anchors.fill: parent }
                }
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
            cameraLabel: "Сделать фото (Камера)"
            galleryLabel: "Выбрать из Галереи"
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
}
