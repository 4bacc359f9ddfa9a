pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// "Редактирование для Trivo": one product's storefront presentation, as a page over the catalogue.
// The flag and the description are written by "Сохранить"; a photo is stored as soon as it is up.
Rectangle {
    id: page
    objectName: "trivoProductEditor"
    color: AppTheme.background

    required property TrivoProductEditorController editor
    property color accent: AppTheme.storefrontAccent

    signal closed()

    readonly property bool narrow: width < AppTheme.mediumWidth
    readonly property real pad: narrow ? 12 : 24

    // The page covers the catalogue: no tap or wheel reaches the tiles under it.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }

    Connections {
        target: page.editor
        function onCloseRequested() { page.closed() }
    }

    component SectionLabel: Label {
        Layout.topMargin: 8
        font: AppTypography.labelLarge.font
        color: AppTheme.current.onSurface
    }

    // The title bar.
    Rectangle {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        height: 56
        color: AppTheme.current.surface
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 8
            spacing: 4
            RoundButton {
                objectName: "editorBack"
                flat: true
                implicitWidth: 44
                implicitHeight: 44
                onClicked: page.editor.back()
                contentItem: VXIcon { name: "arrow_back"; size: 22; color: AppTheme.current.onSurface }
            }
            Label {
                Layout.fillWidth: true
                text: "Редактирование для Trivo"
                elide: Text.ElideRight
                font: AppTypography.headlineSmall.font
                color: AppTheme.current.onSurface
            }
            AbstractButton {
                id: saveButton
                objectName: "editorSave"
                enabled: !page.editor.saving
                hoverEnabled: true
                implicitHeight: 40
                implicitWidth: implicitContentWidth + leftPadding + rightPadding
                leftPadding: 12
                rightPadding: 12
                onClicked: page.editor.save()
                background: Rectangle {
                    radius: 8
                    color: saveButton.hovered ? Qt.rgba(page.accent.r, page.accent.g, page.accent.b, 0.12)
                                              : AppTheme.transparent
                }
                contentItem: RowLayout {
                    spacing: 6
                    VXSpinner {
                        visible: page.editor.saving
                        running: visible
                        Layout.preferredWidth: 16
                        Layout.preferredHeight: 16
                        strokeWidth: 2
                        color: page.accent
                    }
                    VXIcon { visible: !page.editor.saving; name: "check"; size: 18; color: page.accent }
                    Label {
                        text: page.editor.saving ? "..." : "Сохранить"
                        font: AppTypography.labelLarge.font
                        color: page.accent
                    }
                }
            }
        }
    }

    Flickable {
        id: scroller
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        contentHeight: form.implicitHeight + 2 * page.pad
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: form
            width: Math.min(scroller.width - 2 * page.pad, 720)
            x: (scroller.width - width) / 2
            y: page.pad
            spacing: 8

            // The header card with the offered switch.
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: headerRow.implicitHeight + 24
                radius: 12
                color: AppTheme.current.surface
                border.width: 1
                border.color: page.editor.offered ? page.accent : AppTheme.current.outline
                RowLayout {
                    id: headerRow
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 12
                    VXIcon { name: "inventory_2"; size: 28; color: page.accent }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            Layout.fillWidth: true
                            text: page.editor.productName
                            elide: Text.ElideRight
                            font.family: AppTypography.bodyLarge.font.family
                            font.pixelSize: AppTypography.bodyLarge.font.pixelSize
                            font.weight: Font.Bold
                            color: AppTheme.current.onSurface
                        }
                        Label {
                            Layout.fillWidth: true
                            text: page.editor.codesLine
                            elide: Text.ElideRight
                            font: AppTypography.bodySmall.font
                            color: AppTheme.current.mutedText
                        }
                    }
                    Switch {
                        objectName: "offeredSwitch"
                        checked: page.editor.offered
                        onToggled: page.editor.offered = checked
                    }
                }
            }

            RowLayout {
                spacing: 8
                SectionLabel { text: "Фотографии" }
                Rectangle {
                    Layout.topMargin: 8
                    implicitWidth: badge.implicitWidth + 12
                    implicitHeight: badge.implicitHeight + 4
                    radius: 6
                    color: Qt.rgba(AppTheme.error.r, AppTheme.error.g, AppTheme.error.b, 0.15)
                    Label {
                        id: badge
                        anchors.centerIn: parent
                        text: "обязательно"
                        font: AppTypography.labelSmall.font
                        color: AppTheme.errorText
                    }
                }
            }

            Flickable {
                id: strip
                objectName: "photoStrip"
                Layout.fillWidth: true
                Layout.preferredHeight: 108
                contentWidth: photoRow.implicitWidth
                contentHeight: height
                clip: true
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                Row {
                    id: photoRow
                    y: 4
                    spacing: 10
                    TrivoPhotoTile {
                        objectName: "mainPhotoTile"
                        photo: page.editor.mainPhoto
                        band: "Главное"
                        accent: page.accent
                        onClicked: picker.pickFor(true)
                    }
                    Repeater {
                        model: page.editor.extraPhotos
                        delegate: TrivoPhotoTile {
                            required property var modelData
                            photo: modelData.photo
                            deletable: true
                            accent: page.accent
                            onDeleteRequested: page.editor.deleteExtra(modelData.id)
                        }
                    }
                    TrivoPhotoTile {
                        objectName: "addPhotoTile"
                        iconName: "add_photo"
                        caption: "Добавить"
                        accent: page.accent
                        onClicked: picker.pickFor(false)
                    }
                }
            }
            ProgressBar {
                objectName: "uploadProgress"
                Layout.fillWidth: true
                visible: page.editor.uploading
                indeterminate: true
            }

            SectionLabel { text: "Описание для Trivo" }
            TextArea {
                objectName: "descriptionField"
                Layout.fillWidth: true
                Layout.preferredHeight: Math.max(implicitHeight, 4 * font.pixelSize * 1.5 + 24)
                placeholderText: "Опишите товар для покупателей..."
                wrapMode: TextEdit.Wrap
                text: page.editor.description
                onTextChanged: if (text !== page.editor.description) page.editor.description = text
            }

            SectionLabel { text: "Цена товара" }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 48
                radius: 10
                color: AppTheme.current.surface
                border.width: 1
                border.color: AppTheme.current.outline
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    spacing: 8
                    VXIcon { name: "lock"; size: 18; color: AppTheme.current.mutedText }
                    Label {
                        objectName: "priceRow"
                        text: page.editor.priceText
                        font: AppTypography.labelLarge.font
                        color: AppTheme.current.onSurface
                    }
                    Item { Layout.fillWidth: true }
                    Label {
                        text: "из базы товаров"
                        font: AppTypography.bodySmall.font
                        color: AppTheme.current.mutedText
                    }
                }
            }

            SectionLabel { text: "Превью в Trivo" }
            TrivoPreviewCard {
                objectName: "previewCard"
                photo: page.editor.previewPhoto
                name: page.editor.productName
                description: page.editor.previewDescription
                priceText: page.editor.previewPriceText
                accent: page.accent
            }
        }
    }

    FileDialog {
        id: picker
        property bool main: true
        title: "Выберите фото"
        nameFilters: ["Изображения (*.jpg *.jpeg *.png *.webp *.bmp)"]
        function pickFor(forMain) {
            picker.main = forMain
            picker.open()
        }
        onAccepted: {
            if (picker.main) page.editor.pickMain(selectedFile)
            else page.editor.pickExtra(selectedFile)
        }
    }
}
