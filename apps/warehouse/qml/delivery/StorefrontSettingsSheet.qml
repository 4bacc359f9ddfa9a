pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// "Витрина магазина": the selected warehouse's storefront on the marketplace, rising from the
// bottom. It opens as soon as it is made and loads once; whoever makes it lets it go when it closes
// (a Loader made active on the tap and inactive on `closed`).
VXBottomSheet {
    id: sheet
    objectName: "storefrontSettingsSheet"

    readonly property alias controller: ctl
    readonly property real pad: 20

    openShare: 0.92
    closeBelow: 0
    maxWidth: 760
    contentTop: 20
    Component.onCompleted: open()

    StorefrontSettingsController {
        id: ctl
        objectName: "storefrontController"
        onCloseRequested: sheet.close()
    }

    component SectionTitle: Label {
        Layout.topMargin: 12
        font: AppTypography.labelLarge.font
        color: AppTheme.current.mutedText
    }

    component TimeTile: VXCard {
        id: tile
        property string title
        property string time
        ColumnLayout {
            width: tile.width - tile.leftPadding - tile.rightPadding
            spacing: 2
            Label {
                text: tile.title
                font: AppTypography.labelMedium.font
                color: AppTheme.current.mutedText
            }
            Label {
                text: tile.time
                font: AppTypography.headlineSmall.font
                color: AppTheme.current.onSurface
            }
        }
    }

    BusyIndicator {
        objectName: "storefrontLoading"
        anchors.centerIn: parent
        running: ctl.loading
        visible: ctl.loading
    }

    Flickable {
        id: page
        anchors.fill: parent
        visible: !ctl.loading
        clip: true
        contentHeight: form.implicitHeight + 2 * sheet.pad
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: form
            x: sheet.pad
            y: 4
            width: page.width - 2 * sheet.pad
            spacing: 8

            RowLayout {
                spacing: 12
                Rectangle {
                    implicitWidth: 44
                    implicitHeight: 44
                    radius: 12
                    color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12)
                    VXIcon { anchors.centerIn: parent; name: "storefront"; size: 24; color: AppTheme.primaryText }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        text: "Витрина магазина"
                        font: AppTypography.headlineSmall.font
                        color: AppTheme.current.onSurface
                    }
                    Label {
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: "Логотип, баннер и описание для клиентов"
                        font: AppTypography.bodySmall.font
                        color: AppTheme.current.mutedText
                    }
                }
            }

            SectionTitle { text: "БАННЕР" }
            Rectangle {
                objectName: "bannerArea"
                Layout.fillWidth: true
                Layout.preferredHeight: 160
                radius: 12
                clip: true
                color: AppTheme.current.inputFill
                border.color: AppTheme.current.outline

                StorefrontPicture {
                    id: banner
                    anchors.fill: parent
                    cornerRadius: 12
                    source: ctl.bannerSource
                }
                Column {
                    anchors.centerIn: parent
                    visible: !banner.shown
                    spacing: 6
                    VXIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: "panorama"
                        size: 36
                        color: AppTheme.current.mutedText
                    }
                    Label {
                        text: "Нажмите для загрузки баннера"
                        font: AppTypography.bodySmall.font
                        color: AppTheme.current.mutedText
                    }
                }
                Rectangle {
                    visible: banner.shown
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 32
                    color: AppTheme.scrim
                    Label {
                        anchors.centerIn: parent
                        text: "Нажмите чтобы заменить"
                        font: AppTypography.labelMedium.font
                        color: AppTheme.onAccent
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: picker.pickFor("banner")
                }
            }

            SectionTitle { text: "ЛОГОТИП" }
            RowLayout {
                Layout.fillWidth: true
                spacing: 16
                Rectangle {
                    objectName: "logoArea"
                    Layout.preferredWidth: 90
                    Layout.preferredHeight: 90
                    Layout.alignment: Qt.AlignTop
                    radius: 16
                    clip: true
                    color: AppTheme.current.inputFill
                    border.color: AppTheme.current.outline
                    StorefrontPicture {
                        id: logo
                        anchors.fill: parent
                        cornerRadius: 16
                        source: ctl.logoSource
                    }
                    Column {
                        anchors.centerIn: parent
                        visible: !logo.shown
                        spacing: 4
                        VXIcon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: "add_photo"
                            size: 26
                            color: AppTheme.current.mutedText
                        }
                        Label {
                            text: "Загрузить"
                            font: AppTypography.labelSmall.font
                            color: AppTheme.current.mutedText
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: picker.pickFor("logo")
                    }
                }
                Column {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    spacing: 4
                    Label {
                        text: "Аватар магазина"
                        font: AppTypography.labelLarge.font
                        color: AppTheme.current.onSurface
                    }
                    Label {
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: "Квадратное изображение 512×512 px"
                        font: AppTypography.bodySmall.font
                        color: AppTheme.current.mutedText
                    }
                    VXButton {
                        objectName: "chooseLogoButton"
                        variant: VXButtonVariant.Outlined
                        icon: "upload"
                        text: "Выбрать"
                        action: () => picker.pickFor("logo")
                    }
                }
            }

            SectionTitle { text: "ОПИСАНИЕ" }
            TextArea {
                id: description
                objectName: "descriptionField"
                Layout.fillWidth: true
                Layout.minimumHeight: 84
                wrapMode: TextEdit.Wrap
                placeholderText: "Краткое описание вашего магазина для клиентов..."
                text: ctl.description
                onTextChanged: {
                    if (text === ctl.description) return
                    ctl.description = text
                    // Past the limit the controller keeps the first 200 characters; so does the field.
                    if (text !== ctl.description) text = ctl.description
                }
            }
            Label {
                Layout.alignment: Qt.AlignRight
                text: description.length + "/200"
                font: AppTypography.labelSmall.font
                color: AppTheme.current.mutedText
            }

            SectionTitle { text: "ВРЕМЯ РАБОТЫ" }
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                VXIcon { name: "schedule"; size: 20; color: AppTheme.primaryText }
                Label {
                    Layout.fillWidth: true
                    text: "Круглосуточно (24/7)"
                    font: AppTypography.bodyLarge.font
                    color: AppTheme.current.onSurface
                }
                Switch {
                    objectName: "allDaySwitch"
                    checked: ctl.allDay
                    onToggled: ctl.allDay = checked
                }
            }
            RowLayout {
                objectName: "hoursRow"
                visible: !ctl.allDay
                Layout.fillWidth: true
                spacing: 10
                TimeTile {
                    objectName: "openTimeTile"
                    Layout.fillWidth: true
                    title: "Открытие"
                    time: ctl.openText
                    tapAction: () => {
                        timeDialog.target = "open"
                        timeDialog.openAt("Открытие", ctl.openHour, ctl.openMinute)
                    }
                }
                Label {
                    text: "—"
                    font: AppTypography.labelLarge.font
                    color: AppTheme.current.mutedText
                }
                TimeTile {
                    objectName: "closeTimeTile"
                    Layout.fillWidth: true
                    title: "Закрытие"
                    time: ctl.closeText
                    tapAction: () => {
                        timeDialog.target = "close"
                        timeDialog.openAt("Закрытие", ctl.closeHour, ctl.closeMinute)
                    }
                }
            }

            SectionTitle { text: "КАТЕГОРИИ" }
            Label {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: "Выберите категории для вашего магазина"
                font: AppTypography.bodySmall.font
                color: AppTheme.current.mutedText
            }
            Repeater {
                model: ctl.storeKinds
                delegate: Rectangle {
                    id: kindRow
                    required property var modelData
                    objectName: "storeKind_" + kindRow.modelData.id
                    Layout.fillWidth: true
                    implicitHeight: 48
                    radius: 10
                    color: kindRow.modelData.chosen
                           ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12)
                           : AppTheme.transparent
                    border.color: kindRow.modelData.chosen ? AppTheme.primaryText : AppTheme.current.outline
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 4
                        spacing: 12
                        VXIcon {
                            name: kindRow.modelData.icon
                            size: 22
                            color: kindRow.modelData.chosen ? AppTheme.primaryText : AppTheme.current.mutedText
                        }
                        Label {
                            Layout.fillWidth: true
                            text: kindRow.modelData.name
                            elide: Text.ElideRight
                            font: AppTypography.bodyLarge.font
                            color: AppTheme.current.onSurface
                        }
                        CheckBox {
                            checked: kindRow.modelData.chosen
                            onClicked: ctl.toggleKind(kindRow.modelData.id)
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        anchors.rightMargin: 48
                        onClicked: ctl.toggleKind(kindRow.modelData.id)
                    }
                }
            }

            SectionTitle { text: "КАТЕГОРИИ ТОВАРОВ" }
            Label {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: "Загрузите изображения для категорий товаров"
                font: AppTypography.bodySmall.font
                color: AppTheme.current.mutedText
            }
            Rectangle {
                objectName: "noCategories"
                visible: ctl.productCategories.length === 0
                Layout.fillWidth: true
                implicitHeight: 64
                radius: 12
                color: AppTheme.current.inputFill
                Label {
                    anchors.fill: parent
                    anchors.margins: 12
                    wrapMode: Text.Wrap
                    verticalAlignment: Text.AlignVCenter
                    horizontalAlignment: Text.AlignHCenter
                    text: "Нет категорий. Создайте категории в разделе товаров."
                    font: AppTypography.bodySmall.font
                    color: AppTheme.current.mutedText
                }
            }
            GridLayout {
                id: categoryGrid
                objectName: "categoryGrid"
                visible: ctl.productCategories.length > 0
                Layout.fillWidth: true
                columns: 2
                columnSpacing: 10
                rowSpacing: 10
                readonly property real tileWidth: (form.width - columnSpacing) / 2
                Repeater {
                    model: ctl.productCategories
                    delegate: Rectangle {
                        id: categoryTile
                        required property var modelData
                        objectName: "categoryTile_" + categoryTile.modelData.id
                        Layout.preferredWidth: categoryGrid.tileWidth
                        Layout.preferredHeight: categoryGrid.tileWidth / 1.3
                        radius: 12
                        clip: true
                        color: AppTheme.current.inputFill
                        border.color: AppTheme.current.outline
                        StorefrontPicture {
                            id: categoryPicture
                            anchors.fill: parent
                            cornerRadius: 12
                            source: categoryTile.modelData.image
                        }
                        VXIcon {
                            anchors.centerIn: parent
                            visible: String(categoryTile.modelData.image) !== "" && !categoryPicture.shown
                            name: "broken_image"
                            size: 28
                            color: AppTheme.current.mutedText
                        }
                        Column {
                            anchors.centerIn: parent
                            anchors.verticalCenterOffset: -12
                            visible: String(categoryTile.modelData.image) === ""
                            spacing: 4
                            VXIcon {
                                anchors.horizontalCenter: parent.horizontalCenter
                                name: "add_photo"
                                size: 26
                                color: AppTheme.current.mutedText
                            }
                            Label {
                                text: "Загрузить"
                                font: AppTypography.labelSmall.font
                                color: AppTheme.current.mutedText
                            }
                        }
                        Rectangle {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            height: 28
                            color: AppTheme.scrim
                            Label {
                                anchors.fill: parent
                                anchors.leftMargin: 8
                                anchors.rightMargin: 8
                                verticalAlignment: Text.AlignVCenter
                                text: categoryTile.modelData.name
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font: AppTypography.labelMedium.font
                                color: AppTheme.onAccent
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: picker.pickFor(categoryTile.modelData.id)
                        }
                    }
                }
            }

            VXButton {
                objectName: "saveStorefrontButton"
                Layout.fillWidth: true
                Layout.topMargin: 16
                fullWidth: true
                icon: "check"
                text: ctl.saving ? "Сохранение..." : "Сохранить витрину"
                loading: ctl.saving
                action: () => ctl.save()
            }
        }
    }

    FileDialog {
        id: picker
        // "logo", "banner" or a product category's id.
        property string target
        function pickFor(what) {
            picker.target = what
            picker.open()
        }
        title: "Галерея"
        nameFilters: ["Изображения (*.jpg *.jpeg *.png *.webp *.bmp)"]
        onAccepted: {
            if (picker.target === "logo") ctl.pickLogo(selectedFile)
            else if (picker.target === "banner") ctl.pickBanner(selectedFile)
            else ctl.pickCategoryImage(picker.target, selectedFile)
        }
    }

    StorefrontTimeDialog {
        id: timeDialog
        property string target
        onPicked: (hour, minute) => {
            if (timeDialog.target === "open") ctl.setOpenTime(hour, minute)
            else ctl.setCloseTime(hour, minute)
        }
    }
}
