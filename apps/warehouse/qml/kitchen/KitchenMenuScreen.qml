pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The menu of a café warehouse: search, category chips, the dishes with their stop-list switch, and
// the button for a new dish. Everything shown comes from KitchenMenuScreenController.
Rectangle {
    id: root
    objectName: "kitchenMenuScreen"
    color: AppTheme.background

    readonly property bool narrow: width < AppTheme.mediumWidth
    readonly property real pad: narrow ? 12 : 24

    KitchenMenuScreenController {
        id: ctl
        objectName: "kitchenMenuCtl"
        onEditRequested: editor => sheet.openFor(editor)
        onModifiersRequested: dishId => modifiers.openFor(dishId)
    }

    ListView {
        id: list
        objectName: "dishList"
        anchors.fill: parent
        anchors.leftMargin: root.pad
        anchors.rightMargin: root.pad
        clip: true
        spacing: 12
        model: ctl.dishes
        topMargin: listHeader.height
        // Room under the last row for the floating button.
        bottomMargin: 88
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        delegate: DishListItem {
            required property int index
            required property var modelData
            width: list.width
            compact: root.narrow
            name: modelData.name
            priceText: modelData.priceText
            photoUrl: modelData.photoUrl
            available: modelData.isPublic
            onToggleRequested: ctl.toggleAvailability(index)
            onEditRequested: ctl.editDish(index)
            onOptionsRequested: ctl.showModifiersEditor(index)
        }
    }

    // The header scrolls with the dishes, in the space the list's top margin keeps free.
    ColumnLayout {
        id: listHeader
        parent: list.contentItem
        y: -height
        width: list.width
        spacing: 12

        Item { implicitHeight: root.pad - 4 }

        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Label {
                text: "Меню заведения"
                font: AppTypography.headlineMedium.font
                color: AppTheme.current.onSurface
            }
            Label {
                Layout.fillWidth: true
                text: "Управление блюдами, стоп-листами и модификаторами"
                font: AppTypography.bodyMedium.font
                color: AppTheme.current.mutedText
                wrapMode: Text.Wrap
            }
        }

        TextField {
            id: search
            objectName: "dishSearch"
            Layout.fillWidth: true
            placeholderText: "Поиск по названию блюда..."
            leftPadding: 40
            rightPadding: 40
            text: ctl.searchText
            onTextEdited: ctl.setSearchText(text)
            VXIcon {
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                name: "search"
                size: 20
                color: AppTheme.current.mutedText
            }
            RoundButton {
                objectName: "clearSearch"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: ctl.searchText.trim().length > 0
                flat: true
                implicitWidth: 36
                implicitHeight: 36
                onClicked: ctl.setSearchText("")
                contentItem: VXIcon { name: "close"; size: 18; color: AppTheme.current.mutedText }
            }
        }

        // Loading: an empty row of the chips' height; an error: nothing.
        ListView {
            id: chips
            objectName: "dishChips"
            visible: ctl.chipsStatus !== KitchenMenuScreenController.Failed
            orientation: ListView.Horizontal
            spacing: 8
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            VXEdgeFade { parent: chips; z: 1; anchors.fill: parent; view: chips }
            Layout.fillWidth: true
            Layout.preferredHeight: 34
            model: ctl.chips
            delegate: InventoryChip {
                required property var modelData
                text: modelData.label
                selected: modelData.selected
                onClicked: ctl.selectCategory(modelData.id)
            }
        }

        BusyIndicator {
            visible: ctl.listStatus === KitchenMenuScreenController.Loading
            running: visible
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 24
        }
        Label {
            visible: ctl.listStatus === KitchenMenuScreenController.Failed
            text: ctl.listError
            color: AppTheme.errorText
            font: AppTypography.bodyMedium.font
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.topMargin: 24
            horizontalAlignment: Text.AlignHCenter
        }
        ColumnLayout {
            objectName: "emptyMenu"
            visible: ctl.listStatus === KitchenMenuScreenController.Ready && list.count === 0
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 48
            Layout.fillWidth: true
            spacing: 8
            VXIcon {
                Layout.alignment: Qt.AlignHCenter
                name: ctl.filtered ? "search_off" : "restaurant_menu"
                size: 64
                color: AppTheme.current.mutedText
            }
            Label {
                objectName: "emptyTitle"
                Layout.alignment: Qt.AlignHCenter
                text: ctl.filtered ? "Ничего не найдено" : "Ваше меню пустое"
                font: AppTypography.bodyLarge.font
                color: AppTheme.current.onSurface
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: ctl.filtered ? "Попробуйте изменить поисковый запрос"
                                   : "Добавьте первые блюда в меню заведения"
                font: AppTypography.bodyMedium.font
                color: AppTheme.current.mutedText
            }
        }
        Item { implicitHeight: 0 }
    }

    // The floating, extended button for a new dish.
    AbstractButton {
        id: addButton
        objectName: "newDishButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: root.pad
        anchors.bottomMargin: root.pad
        implicitHeight: 52
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        leftPadding: 20
        rightPadding: 20
        onClicked: ctl.newDish()
        background: Rectangle {
            radius: 16
            color: addButton.down ? Qt.darker(AppTheme.primary, 1.15)
                                  : addButton.hovered ? Qt.lighter(AppTheme.primary, 1.08) : AppTheme.primary
        }
        contentItem: RowLayout {
            spacing: 10
            VXIcon { name: "add"; size: 22; color: AppTheme.onAccent }
            Label {
                text: "Новое блюдо"
                color: AppTheme.onAccent
                font: AppTypography.labelLarge.font
            }
        }
    }

    DishEditorSheet {
        id: sheet
    }

    EditModifiersDialog {
        id: modifiers
    }
}
