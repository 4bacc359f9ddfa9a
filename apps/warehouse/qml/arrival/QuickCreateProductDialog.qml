pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// Quick product creation: photo, barcode (typed, scanned or generated), name, category, unit,
// prices, quantity to receive, minimum stock, description and the storefront switch. A dialog on a
// window at least 600 wide, a full-screen page on a narrower one. Every rule lives in the
// QuickCreateProductController it is opened with; finished(form) reports the form when it closes,
// with its result when a product was stored. Modal over the whole window: the shell's navigation
// lies under its scrim and takes no taps, keys or wheel; Esc cancels like "Отмена".
VXDialog {
    id: dlg
    objectName: "quickCreateDialog"
    // The whole window: the form sizes and places itself inside.
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    topPadding: 0
    header: null
    footer: null
    dim: false  // the form draws its own scrim
    focus: true
    closePolicy: saving || cropLoader.active ? Popup.NoAutoClose : Popup.CloseOnEscape
    background: Item {}
    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 } }
    exit: null
    onClosed: dlg.dismiss()

    property QuickCreateProductController form: null
    readonly property bool compact: width < AppTheme.mediumWidth
    readonly property bool saving: form !== null && form.saving

    signal finished(QuickCreateProductController form)

    function openFor(controller, code) {
        if (!controller) return
        controller.open(code)
        categoryRow.reset()
        body.contentY = 0
        form = controller
        open()
        if (code !== "") {
            Qt.callLater(() => { if (dlg.form) dlg.form.checkInitialCode(code) })
            Qt.callLater(() => nameField.forceActiveFocus())
        }
    }

    // Ends the form once, by "Отмена", the close button, Esc or a stored product.
    function dismiss() {
        const f = form
        if (f === null) return
        form = null
        cropLoader.active = false
        if (visible) close()
        finished(f)
    }

    function save() { form.submit() }

    Connections {
        target: dlg.form
        function onCreated() { dlg.dismiss() }
        function onError(message) { SnackBarService.showError(message) }
        function onCropRequested(path, extension) {
            cropLoader.active = false
            cropLoader.setSource("ImageCropDialog.qml", { sourcePath: path, extension: extension })
            cropLoader.active = true
        }
        function onCategoryCreated() { categoryRow.reset() }
    }

    // A section's heading: further from the section above on a wide window.
    component SectionLabel: VXSectionHeader {
        property bool compact: false
        Layout.topMargin: compact ? 16 : 20
    }

    Rectangle { anchors.fill: parent; color: AppTheme.scrim; visible: !dlg.compact }
    MouseArea { anchors.fill: parent }  // a tap outside does not close

    Rectangle {
        id: box
        width: dlg.compact ? dlg.width : Math.min(520, dlg.width - 48)
        height: dlg.compact ? dlg.height
                            : Math.min(dlg.height * 0.9, dlg.height - 48,
                                       header.height + content.implicitHeight + 24 + footer.height + 40)
        anchors.centerIn: parent
        radius: dlg.compact ? 0 : 20
        color: AppTheme.current.dialogBackground

        ArrivalDialogHeader {
            id: header
            objectName: "snackBarClearance"
            x: 20; y: 16
            width: parent.width - 40
            icon: "add_box"
            title: "Новый товар"
            subtitle: "Заполните информацию о товаре"
            subtitleShown: !dlg.compact
            closeObjectName: "quickCreateClose"
            closeEnabled: !dlg.saving
            onCloseClicked: dlg.dismiss()
        }

        Flickable {
            id: body
            anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: footer.top
                      topMargin: 4; bottomMargin: 12 }
            contentHeight: content.implicitHeight + (dlg.compact ? 24 : 0)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: content
                x: 20
                width: body.width - 40
                spacing: 8

                SectionLabel { compact: dlg.compact; text: "Изображение"; icon: "gallery"; Layout.topMargin: 8 }
                QuickCreatePhotoSection {
                    Layout.fillWidth: true
                    form: dlg.form
                    saving: dlg.saving
                    onPickRequested: picker.open()
                }

                SectionLabel { compact: dlg.compact; text: "Штрихкод"; icon: "barcode" }
                QuickCreateBarcodeField {
                    Layout.fillWidth: true
                    form: dlg.form
                    saving: dlg.saving
                }

                SectionLabel { compact: dlg.compact; text: "Основная информация"; icon: "tag" }
                TextField {
                    id: nameField
                    objectName: "nameField"
                    Layout.fillWidth: true
                    enabled: !dlg.saving
                    placeholderText: "Название товара *"
                    selectByMouse: true
                    text: dlg.form ? dlg.form.fields.name : ""
                    onTextEdited: dlg.form.fields.name = text
                }
                QuickCreateCategoryRow {
                    id: categoryRow
                    Layout.fillWidth: true
                    form: dlg.form
                    compact: dlg.compact
                    saving: dlg.saving
                }

                SectionLabel { compact: dlg.compact; text: "Цены и количество"; icon: "price" }
                QuickCreatePriceGrid {
                    id: prices
                    Layout.fillWidth: true
                    enabled: !dlg.saving
                    form: dlg.form
                    compact: dlg.compact
                }

                SectionLabel { compact: dlg.compact; text: "Дополнительно"; icon: "notes" }
                TextArea {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 72
                    enabled: !dlg.saving
                    placeholderText: "Описание (необязательно)"
                    wrapMode: TextEdit.Wrap
                    text: dlg.form ? dlg.form.fields.description : ""
                    onTextChanged: if (dlg.form) dlg.form.fields.description = text
                }
                StorefrontSwitchCard {
                    Layout.fillWidth: true
                    enabled: !dlg.saving
                    checked: dlg.form ? dlg.form.fields.storefront : false
                    onToggled: dlg.form.fields.storefront = checked
                }
            }
        }

        RowLayout {
            id: footer
            objectName: "snackBarClearance"
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 20 }
            height: 48
            spacing: 12
            VXButton {
                objectName: "quickCreateCancel"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                variant: VXButtonVariant.Outlined
                text: "Отмена"
                enabled: !dlg.saving
                action: function() { dlg.dismiss() }
            }
            VXButton {
                objectName: "quickCreateSave"
                Layout.fillWidth: true
                Layout.preferredWidth: 2
                text: "Сохранить"
                icon: "check_circle"
                loading: dlg.saving
                action: function() { dlg.save() }
            }
        }
    }

    // Fields read by save(); kept as names so the form reads plainly.
    property alias costField: prices.costField
    property alias sellingField: prices.sellingField
    property alias quantityField: prices.quantityField
    property alias minStockField: prices.minStockField

    FileDialog {
        id: picker
        title: "Выберите изображение"
        nameFilters: ["Изображения (*.jpg *.jpeg *.png *.webp)"]
        onAccepted: dlg.form.photoPicked(selectedFile)
    }

    // The crop dialog goes once its own signal handlers have returned.
    Timer { id: cropClose; interval: 0; onTriggered: cropLoader.active = false }
    Loader {
        id: cropLoader
        anchors.fill: parent
        active: false
        z: 10
        // Esc closes the crop over the form, not the form.
        Keys.onEscapePressed: cropClose.start()
        // Built afresh for every crop, from the file the form asked to crop.
        onLoaded: {
            const crop = cropLoader.item as ImageCropDialog
            crop.finished.connect(path => {
                if (dlg.form) dlg.form.cropFinished(path)
                cropClose.start()
            })
            crop.closed.connect(() => cropClose.start())
            crop.open()
            forceActiveFocus()
        }
    }
}
