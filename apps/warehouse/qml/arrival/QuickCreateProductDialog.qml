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
Popup {
    id: dlg
    objectName: "quickCreateDialog"
    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    dim: false  // the form draws its own scrim
    focus: true
    closePolicy: saving || cropLoader.active ? Popup.NoAutoClose : Popup.CloseOnEscape
    background: Item {}
    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 } }
    exit: null
    onClosed: dlg.dismiss()

    property QuickCreateProductController form: null
    property string cropPath
    property string cropExtension
    property bool newCategoryOpen: false
    readonly property bool compact: width < AppTheme.mediumWidth
    readonly property bool saving: form !== null && form.saving

    signal finished(QuickCreateProductController form)

    function openFor(controller, code) {
        if (!controller) return
        controller.open(code)
        newCategoryOpen = false
        newCategoryName.text = ""
        parentBox.currentIndex = 0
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
            dlg.cropPath = path
            dlg.cropExtension = extension
            cropLoader.active = false
            cropLoader.setSource("ImageCropDialog.qml", { sourcePath: path, extension: extension })
            cropLoader.active = true
        }
        function onCategoryCreated() {
            dlg.newCategoryOpen = false
            newCategoryName.text = ""
            parentBox.currentIndex = 0
        }
    }

    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.accent: AppTheme.primary
    Material.foreground: AppTheme.foreground

    component SectionLabel: RowLayout {
        property alias text: label.text
        property alias icon: mark.name
        property bool compact: false
        spacing: 8
        Layout.topMargin: compact ? 16 : 20
        VXIcon { id: mark; size: 16; color: AppTheme.primaryText }
        Label { id: label; font.pixelSize: 14; font.weight: Font.DemiBold; color: AppTheme.current.onSurface }
    }

    // A labelled money or quantity field: the shared reading, refused text marked at the field.
    component NumberBox: ColumnLayout {
        property alias label: numberCaption.text
        property alias field: numberInput
        property alias text: numberInput.text
        property alias placeholder: numberInput.placeholderText
        property alias kind: numberInput.kind
        spacing: 4
        Label { id: numberCaption; font: AppTypography.labelMedium.font; color: AppTheme.current.mutedText }
        signal edited()
        NumberField { id: numberInput; Layout.fillWidth: true; onTextEdited: parent.edited() }
    }

    component SourceButton: AbstractButton {
        id: source
        property string iconName
        property string label
        Layout.fillWidth: true
        Layout.fillHeight: true
        background: Rectangle {
            radius: 12
            color: source.hovered ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.06) : AppTheme.transparent
            border.color: AppTheme.current.cardBorderColor
        }
        contentItem: Column {
            spacing: 6
            topPadding: 14
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 40; height: 40; radius: 10
                color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12)
                VXIcon { anchors.centerIn: parent; name: source.iconName; size: 22; color: AppTheme.primaryText }
            }
            Label { anchors.horizontalCenter: parent.horizontalCenter; text: source.label
                    font: AppTypography.labelMedium.font; color: AppTheme.current.onSurface }
        }
    }

    component ActionButton: Button {
        id: action
        property string iconName
        flat: true
        contentItem: Row {
            spacing: 6
            VXIcon { name: action.iconName; size: 16; color: AppTheme.primaryText; anchors.verticalCenter: parent.verticalCenter }
            Label { text: action.text; color: AppTheme.primaryText; font: AppTypography.labelMedium.font
                    anchors.verticalCenter: parent.verticalCenter }
        }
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

        Row {
            id: header
            objectName: "snackBarClearance"
            x: 20; y: 16
            width: parent.width - 40
            spacing: 12
            Rectangle {
                width: 40; height: 40; radius: 10
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: AppTheme.buttonGradientStart }
                    GradientStop { position: 1; color: AppTheme.buttonGradientEnd }
                }
                VXIcon { anchors.centerIn: parent; name: "add_box"; color: AppTheme.onAccent; size: 22 }
            }
            Column {
                width: header.width - 40 - 40 - 24
                anchors.verticalCenter: parent.verticalCenter
                Label { text: "Новый товар"; font.pixelSize: 17; font.weight: Font.DemiBold
                        color: AppTheme.current.onSurface }
                Label { visible: !dlg.compact; width: parent.width; elide: Text.ElideRight
                        text: "Заполните информацию о товаре"; font.pixelSize: 12
                        color: AppTheme.current.mutedText }
            }
            ToolButton {
                objectName: "quickCreateClose"
                width: 40; height: 40
                enabled: !dlg.saving
                onClicked: dlg.dismiss()
                VXIcon { anchors.centerIn: parent; name: "close"; size: 20; color: AppTheme.current.onSurface }
            }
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

                // Photo
                SectionLabel { compact: dlg.compact; text: "Изображение"; icon: "gallery"; Layout.topMargin: 8 }
                RowLayout {
                    visible: dlg.form !== null && dlg.form.photoPath === ""
                    enabled: !dlg.saving
                    Layout.fillWidth: true
                    Layout.preferredHeight: 100
                    spacing: 12
                    SourceButton { objectName: "galleryButton"; iconName: "gallery"; label: "Галерея"; onClicked: picker.open() }
                    SourceButton { objectName: "cameraButton"; visible: dlg.form !== null && dlg.form.cameraAvailable
                                   iconName: "camera"; label: "Камера"; onClicked: dlg.form.chooseCamera() }
                }
                ColumnLayout {
                    visible: dlg.form !== null && dlg.form.photoPath !== ""
                    Layout.alignment: Qt.AlignHCenter
                    spacing: 4
                    Rectangle {
                        Layout.alignment: Qt.AlignHCenter
                        width: 180; height: 160; radius: 12
                        clip: true
                        color: AppTheme.current.surfaceContainerHighest
                        Image {
                            anchors.fill: parent
                            fillMode: Image.PreserveAspectCrop
                            source: dlg.form ? dlg.form.photoUrl : ""
                            cache: false
                        }
                        AbstractButton {
                            objectName: "removePhoto"
                            anchors.right: parent.right
                            anchors.top: parent.top
                            anchors.margins: 6
                            width: 26; height: 26
                            onClicked: dlg.form.setPhoto("")
                            background: Rectangle { radius: 13; color: AppTheme.scrimHeavy }
                            contentItem: Item {
                                VXIcon { anchors.centerIn: parent; name: "close"; size: 14; color: AppTheme.onAccent }
                            }
                        }
                    }
                    RowLayout {
                        Layout.alignment: Qt.AlignHCenter
                        enabled: !dlg.saving
                        ActionButton { text: "Обрезать"; iconName: "crop"; onClicked: dlg.form.recrop() }
                        ActionButton { text: "Изменить"; iconName: "edit"; onClicked: picker.open() }
                    }
                }

                // Barcode
                SectionLabel { compact: dlg.compact; text: "Штрихкод"; icon: "barcode" }
                TextField {
                    id: barcodeField
                    objectName: "barcodeField"
                    Layout.fillWidth: true
                    enabled: !dlg.saving
                    placeholderText: "Штрихкод"
                    font.family: "monospace"
                    font.letterSpacing: 2
                    rightPadding: 40
                    selectByMouse: true
                    text: dlg.form ? dlg.form.barcode : ""
                    onTextEdited: dlg.form.barcodeEdited(text)
                    Item {
                        anchors.right: parent.right
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        width: 22; height: 22
                        readonly property string state_: dlg.form ? dlg.form.barcodeState : "open"
                        BusyIndicator { anchors.fill: parent; visible: parent.state_ === "checking"; running: visible; padding: 0 }
                        VXIcon { anchors.fill: parent; visible: parent.state_ === "unique"; name: "ok"; size: 22; color: AppTheme.successText }
                        VXIcon { anchors.fill: parent; visible: parent.state_ === "duplicate"; name: "error"; size: 22; color: AppTheme.errorText }
                        VXIcon { anchors.fill: parent; visible: parent.state_ === "notChecked"; name: "warning"; size: 22; color: AppTheme.warningText }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    ActionButton {
                        objectName: "generateBarcode"
                        text: "Генерировать"
                        iconName: "refresh"
                        enabled: !dlg.saving
                        onClicked: dlg.form.generate()
                    }
                    Item { Layout.fillWidth: true }
                }
                RowLayout {
                    visible: dlg.form !== null && dlg.form.barcodeState === "duplicate"
                    spacing: 6
                    VXIcon { name: "warning"; size: 16; color: AppTheme.errorText }
                    Label { text: "Этот штрихкод уже существует"; color: AppTheme.errorText; font: AppTypography.bodySmall.font }
                }
                RowLayout {
                    visible: dlg.form !== null && dlg.form.barcodeState === "notChecked"
                    spacing: 6
                    VXIcon { name: "warning"; size: 16; color: AppTheme.warningText }
                    Label { text: "Не удалось проверить штрихкод"; color: AppTheme.warningText; font: AppTypography.bodySmall.font }
                }

                // Main information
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
                GridLayout {
                    Layout.fillWidth: true
                    columns: dlg.compact ? 2 : 3
                    columnSpacing: 8
                    rowSpacing: 8
                    enabled: !dlg.saving
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.columnSpan: dlg.compact ? 2 : 1
                        spacing: 4
                        Label { text: "Категория"; font: AppTypography.labelMedium.font; color: AppTheme.current.mutedText }
                        ComboBox {
                            id: categoryBox
                            objectName: "categoryBox"
                            Layout.fillWidth: true
                            enabled: dlg.form !== null && dlg.form.categoriesStatus === 1
                            model: dlg.form ? dlg.form.categoryItems : []
                            textRole: "label"
                            currentIndex: dlg.form ? dlg.form.categoryIndex : 0
                            displayText: !dlg.form || dlg.form.categoriesStatus === 0 ? "Загрузка..."
                                       : dlg.form.categoriesStatus === 2 ? "Ошибка" : currentText
                            onActivated: index => dlg.form.chooseCategory(index)
                            delegate: ItemDelegate {
                                required property var modelData
                                required property int index
                                width: categoryBox.width
                                leftPadding: modelData.kind === "sub" ? 32 : 16
                                text: modelData.label
                                font.italic: modelData.kind === "none"
                                font.weight: modelData.kind === "top" ? Font.DemiBold : Font.Normal
                                font.pixelSize: modelData.kind === "sub" ? 13 : 14
                                highlighted: categoryBox.highlightedIndex === index
                            }
                        }
                    }
                    RoundButton {
                        objectName: "addCategory"
                        Layout.alignment: Qt.AlignBottom
                        flat: true
                        ToolTip.visible: hovered
                        ToolTip.text: "Создать категорию"
                        onClicked: dlg.newCategoryOpen = !dlg.newCategoryOpen
                        contentItem: Item {
                            implicitWidth: 24; implicitHeight: 24
                            VXIcon { anchors.centerIn: parent; name: dlg.newCategoryOpen ? "close" : "plus"
                                          size: 20; color: AppTheme.primaryText }
                        }
                    }
                    ColumnLayout {
                        Layout.preferredWidth: dlg.compact ? -1 : 90
                        Layout.fillWidth: dlg.compact
                        spacing: 4
                        Label { text: dlg.compact ? "Ед. измерения" : "Ед."; font: AppTypography.labelMedium.font
                                color: AppTheme.current.mutedText }
                        ComboBox {
                            id: unitBox
                            objectName: "unitBox"
                            Layout.fillWidth: true
                            model: dlg.form ? dlg.form.units : []
                            currentIndex: dlg.form ? dlg.form.fields.unitIndex : 0
                            onActivated: index => dlg.form.fields.unitIndex = index
                        }
                    }
                }
                Rectangle {
                    objectName: "newCategoryForm"
                    visible: dlg.newCategoryOpen
                    Layout.fillWidth: true
                    implicitHeight: newCategory.implicitHeight + 24
                    radius: 12
                    color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.06)
                    border.color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.25)
                    ColumnLayout {
                        id: newCategory
                        x: 12; y: 12
                        width: parent.width - 24
                        spacing: 8
                        Label { text: "Новая категория"; font: AppTypography.labelLarge.font; color: AppTheme.current.onSurface }
                        TextField {
                            id: newCategoryName
                            Layout.fillWidth: true
                            placeholderText: "Название категории *"
                            onAccepted: createCategory.clicked()
                        }
                        Label { text: "Поместить в (для подкатегории)"; font: AppTypography.labelMedium.font
                                color: AppTheme.current.mutedText }
                        ComboBox {
                            id: parentBox
                            Layout.fillWidth: true
                            model: dlg.form && dlg.form.categoriesStatus === 1 ? dlg.form.parentItems : []
                            textRole: "label"
                        }
                        Label { text: "Оставьте пустым для основной категории"; font: AppTypography.bodySmall.font
                                color: AppTheme.current.mutedText }
                        Button {
                            id: createCategory
                            text: "Создать"
                            onClicked: {
                                const parents = dlg.form.parentItems
                                const parent = parentBox.currentIndex > 0 && parentBox.currentIndex < parents.length
                                             ? parents[parentBox.currentIndex].id : ""
                                dlg.form.createCategory(newCategoryName.text, parent)
                            }
                        }
                    }
                }

                // Prices and quantity
                SectionLabel { compact: dlg.compact; text: "Цены и количество"; icon: "price" }
                GridLayout {
                    Layout.fillWidth: true
                    columns: dlg.compact ? 1 : 2
                    columnSpacing: 12
                    rowSpacing: 8
                    enabled: !dlg.saving
                    NumberBox {
                        id: costBox
                        Layout.fillWidth: true
                        text: dlg.form ? dlg.form.fields.costPrice : ""
                        onEdited: dlg.form.fields.costPrice = text
                        label: dlg.form ? dlg.form.costLabel : ""
                        placeholder: "0"
                        kind: NumberValidator.Money
                    }
                    NumberBox {
                        id: sellingBox
                        Layout.fillWidth: true
                        text: dlg.form ? dlg.form.fields.sellingPrice : ""
                        onEdited: dlg.form.fields.sellingPrice = text
                        label: dlg.form ? dlg.form.sellingLabel : ""
                        placeholder: "0"
                        kind: NumberValidator.Money
                    }
                    NumberBox {
                        id: quantityBox
                        Layout.fillWidth: true
                        text: dlg.form ? dlg.form.fields.quantity : ""
                        onEdited: dlg.form.fields.quantity = text
                        label: "Количество *"
                        kind: NumberValidator.Quantity
                    }
                    NumberBox {
                        id: minStockBox
                        Layout.fillWidth: true
                        text: dlg.form ? dlg.form.fields.minStock : ""
                        onEdited: dlg.form.fields.minStock = text
                        label: "Мин. остаток"
                        placeholder: "0"
                        kind: NumberValidator.Quantity
                    }
                }

                // Extra
                SectionLabel { compact: dlg.compact; text: "Дополнительно"; icon: "notes" }
                TextArea {
                    id: descriptionField
                    Layout.fillWidth: true
                    Layout.preferredHeight: 72
                    enabled: !dlg.saving
                    placeholderText: "Описание (необязательно)"
                    wrapMode: TextEdit.Wrap
                    text: dlg.form ? dlg.form.fields.description : ""
                    onTextChanged: if (dlg.form) dlg.form.fields.description = text
                }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 64
                    radius: 12
                    enabled: !dlg.saving
                    color: storefront.checked ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.08)
                                              : AppTheme.transparent
                    border.color: storefront.checked ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.35)
                                                     : AppTheme.current.cardBorderColor
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 4
                        spacing: 10
                        VXIcon { name: "delivery"; size: 22; color: storefront.checked ? AppTheme.primaryText : AppTheme.current.mutedText }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Label { Layout.fillWidth: true; text: "Показывать в приложении доставки"; elide: Text.ElideRight
                                    font: AppTypography.labelLarge.font; color: AppTheme.current.onSurface }
                            Label { Layout.fillWidth: true; text: "Клиенты смогут заказывать онлайн"; elide: Text.ElideRight
                                    font: AppTypography.bodySmall.font; color: AppTheme.current.mutedText }
                        }
                        Switch {
                            id: storefront
                            objectName: "storefrontSwitch"
                            checked: dlg.form ? dlg.form.fields.storefront : false
                            onToggled: dlg.form.fields.storefront = checked
                        }
                    }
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
    property alias costField: costBox.field
    property alias sellingField: sellingBox.field
    property alias quantityField: quantityBox.field
    property alias minStockField: minStockBox.field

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
