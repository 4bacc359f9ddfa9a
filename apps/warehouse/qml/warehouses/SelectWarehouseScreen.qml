pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// "Выберите склад": the company pill, the introduction, the warehouses by group with their menus,
// the empty state and the actions. SelectWarehouseController holds every rule and text; the view
// lays them out and opens the dialogs it asks for.
Rectangle {
    id: root
    objectName: "selectWarehouseScreen"
    color: AppTheme.background

    readonly property bool narrow: width < AppTheme.mediumWidth

    // The card or group a dialog works on.
    property var target: ({})

    SelectWarehouseController {
        id: ctl
        onOpenDialog: kind => root.open(kind)
        onCloseDialog: kind => root.dialogFor(kind).close()
        onStaffRequested: root.openStaffDialog()
    }

    function dialogFor(kind) {
        switch (kind) {
        case "create": return createDialog
        case "group": return groupDialog
        case "groupReopen": return groupReopenDialog
        case "rename": return renameDialog
        case "move": return moveDialog
        default: return renameGroupDialog
        }
    }
    function open(kind) { dialogFor(kind).open() }

    function openStaffDialog() { staffDialog.show() }

    EmployeeManagementDialog {
        id: staffDialog
    }

    // The content fades in once when the screen opens.
    opacity: 0
    NumberAnimation { id: fadeIn; target: root; property: "opacity"; from: 0; to: 1; duration: 600; easing.type: Easing.OutCubic }
    Component.onCompleted: fadeIn.start()

    Flickable {
        id: page
        objectName: "selectWarehousePage"
        anchors.fill: parent
        contentHeight: column.implicitHeight + 40 + 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // On a window too low for the list and the actions, the bar stays in sight as the cue that
        // the page scrolls down to them.
        ScrollBar.vertical: ScrollBar {
            policy: page.contentHeight > page.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        }

        ColumnLayout {
            id: column
            width: Math.min(520, root.width - 2 * (root.narrow ? 16 : 24))
            x: (root.width - width) / 2
            y: 16
            spacing: 16

            ToolButton {
                objectName: "backButton"
                implicitWidth: 40
                implicitHeight: 40
                contentItem: VXIcon { name: "arrow_back"; color: AppTheme.current.onSurface; size: 22 }
                ToolTip.visible: hovered
                ToolTip.text: "Назад"
                onClicked: ctl.back()
            }

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                readonly property real size: root.narrow ? 56 : 72
                implicitWidth: size
                implicitHeight: size
                radius: size / 2
                clip: true
                gradient: Gradient {
                    GradientStop { position: 0; color: AppTheme.buttonGradientStart }
                    GradientStop { position: 1; color: AppTheme.buttonGradientEnd }
                }
                Image {
                    anchors.fill: parent
                    source: "qrc:/velkaro/host/velkaro.png"
                    fillMode: Image.PreserveAspectCrop
                    smooth: true
                }
            }

            Label {
                Layout.alignment: Qt.AlignHCenter
                text: "Выберите склад"
                font: root.narrow ? AppTypography.headlineSmall.font : AppTypography.headlineMedium.font
                color: AppTheme.current.onSurface
            }

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: column.width
                implicitWidth: pill.implicitWidth + 24
                implicitHeight: 30
                radius: 15
                color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.1)
                Label {
                    id: pill
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, column.width - 24)
                    elide: Text.ElideRight
                    text: ctl.companyTitle + " • " + ctl.employeeName
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: AppTheme.primaryText
                }
            }

            OnboardingCard {
                visible: ctl.onboardingVisible
                Layout.fillWidth: true
                steps: ctl.onboardingSteps
                page: ctl.onboardingPage
                onPageChosen: p => ctl.setOnboardingPage(p)
                onDismissed: ctl.dismissOnboarding()
            }

            // The list: spinner, error, empty state or blocks.
            BusyIndicator {
                visible: ctl.listStatus === SelectWarehouseController.Loading
                running: visible
                Layout.alignment: Qt.AlignHCenter
            }
            Label {
                visible: ctl.listStatus === SelectWarehouseController.Failed
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: ctl.listError
                color: AppTheme.errorText
            }
            ColumnLayout {
                objectName: "emptyState"
                visible: ctl.listStatus === SelectWarehouseController.Ready && ctl.showEmpty
                Layout.preferredWidth: column.width
                Layout.topMargin: 24
                Layout.bottomMargin: 16
                spacing: 8
                VXIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "store"
                    size: 56
                    color: AppTheme.current.mutedText
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: "Нет доступных складов"
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                    color: AppTheme.current.onSurface
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: "Создайте группу и первый склад"
                    color: AppTheme.current.mutedText
                }
            }
            Repeater {
                model: ctl.listStatus === SelectWarehouseController.Ready && !ctl.showEmpty ? ctl.sections : []
                delegate: ColumnLayout {
                    id: block
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 8

                    GroupHeader {
                        visible: block.modelData.hasHeader
                        Layout.fillWidth: true
                        title: block.modelData.title
                        count: block.modelData.count
                        menuEnabled: ctl.canEdit
                        onRenameRequested: {
                            root.target = block.modelData
                            renameGroupDialog.open()
                        }
                    }
                    Label {
                        visible: block.modelData.plainTitle
                        text: block.modelData.title
                        font.pixelSize: 12
                        font.weight: Font.Bold
                        font.letterSpacing: 0.8
                        color: AppTheme.current.secondaryText
                    }
                    Label {
                        visible: block.modelData.emptyNote
                        Layout.leftMargin: 4
                        text: "Нет складов в этой группе"
                        font.italic: true
                        font.pixelSize: 13
                        color: AppTheme.current.mutedText
                    }
                    Repeater {
                        model: block.modelData.warehouses
                        delegate: WarehouseCard {
                            id: card
                            required property var modelData
                            Layout.fillWidth: true
                            warehouse: card.modelData
                            menuEnabled: ctl.canEdit
                            onSelected: ctl.selectWarehouse(card.modelData.id)
                            onRenameRequested: {
                                root.target = card.modelData
                                renameDialog.open()
                            }
                            onMoveRequested: {
                                root.target = card.modelData
                                moveDialog.open()
                            }
                            onRemoveRequested: ctl.removeFromGroup(card.modelData.id, card.modelData.name)
                        }
                    }
                    Item { implicitHeight: 4 }
                }
            }

            // Actions.
            RowLayout {
                visible: !root.narrow
                Layout.fillWidth: true
                spacing: 10
                Repeater {
                    model: [
                        { key: "create", label: "Склад", icon: "add", shown: ctl.canEdit, main: true },
                        { key: "group", label: "Группа", icon: "new_folder", shown: ctl.canEdit, main: false },
                        { key: "staff", label: "Сотрудники", icon: "people", shown: ctl.showStaff, main: false }
                    ]
                    delegate: Button {
                        id: action
                        required property var modelData
                        visible: modelData.shown
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        implicitHeight: 48
                        flat: true
                        Material.foreground: modelData.main ? AppTheme.primaryText : AppTheme.current.onSurface
                        background: Rectangle {
                            radius: 12
                            color: action.hovered ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.06)
                                                  : AppTheme.transparent
                            border.color: action.modelData.main ? AppTheme.primaryText : AppTheme.current.outline
                        }
                        contentItem: Item {
                            Row {
                                anchors.centerIn: parent
                                spacing: 8
                                VXIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: action.modelData.icon
                                    size: 18
                                    color: action.modelData.main ? AppTheme.primaryText : AppTheme.current.onSurface
                                }
                                Label {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: action.modelData.label
                                    font.weight: Font.DemiBold
                                    color: action.modelData.main ? AppTheme.primaryText : AppTheme.current.onSurface
                                }
                            }
                        }
                        onClicked: root.act(action.modelData.key)
                    }
                }
            }
            Flow {
                visible: root.narrow
                Layout.fillWidth: true
                spacing: 8
                ActionChip {
                    visible: ctl.canEdit
                    label: "Склад"
                    iconName: "add"
                    tint: AppTheme.primaryText
                    onTapped: root.act("create")
                }
                ActionChip {
                    visible: ctl.canEdit
                    label: "Группа"
                    iconName: "new_folder"
                    tint: AppTheme.current.mutedText
                    onTapped: root.act("group")
                }
                ActionChip {
                    visible: ctl.showStaff
                    label: "Сотрудники"
                    iconName: "people"
                    tint: AppTheme.current.mutedText
                    onTapped: root.act("staff")
                }
            }

            Label {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 8
                text: "Velkaro v0.1.0"
                font.pixelSize: 11
                color: AppTheme.current.mutedText
            }
        }
    }

    function act(key) {
        if (key === "create") ctl.openCreateWarehouse()
        else if (key === "group") groupDialog.open()
        else ctl.openStaff()
    }

    CreateWarehouseDialog {
        id: createDialog
        parent: Overlay.overlay
        form: ctl.createForm
        onCreateRequested: ctl.submitCreateWarehouse()
    }
    NameDialog {
        id: groupDialog
        parent: Overlay.overlay
        heading: "Новая группа"
        fieldLabel: "Название группы *"
        hint: "Например: Телефоны"
        busy: ctl.busy
        onConfirmed: text => ctl.submitCreateGroup(text, false)
        onCancelled: ctl.cancelCreateGroup(false)
    }
    NameDialog {
        id: groupReopenDialog
        parent: Overlay.overlay
        heading: "Новая группа"
        fieldLabel: "Название группы *"
        hint: "Например: Телефоны"
        confirmText: "Создать и выбрать"
        busy: ctl.busy
        onConfirmed: text => ctl.submitCreateGroup(text, true)
        onCancelled: ctl.cancelCreateGroup(true)
    }
    NameDialog {
        id: renameDialog
        parent: Overlay.overlay
        iconName: "edit"
        heading: "Переименовать склад"
        fieldLabel: "Новое название"
        confirmText: "Сохранить"
        initialText: root.target.name || ""
        busy: ctl.busy
        onConfirmed: text => ctl.submitRenameWarehouse(root.target.id, root.target.name, text)
        onCancelled: close()
    }
    NameDialog {
        id: renameGroupDialog
        parent: Overlay.overlay
        iconName: "edit"
        heading: "Переименовать группу"
        fieldLabel: "Новое название"
        confirmText: "Сохранить"
        initialText: root.target.name || ""
        busy: ctl.busy
        onConfirmed: text => ctl.submitRenameGroup(root.target.groupId, root.target.name, text)
        onCancelled: close()
    }
    MoveToGroupDialog {
        id: moveDialog
        parent: Overlay.overlay
        warehouseName: root.target.name || ""
        currentGroupId: root.target.groupId || ""
        busy: ctl.busy
        onAboutToShow: choices = ctl.moveChoices()
        onConfirmed: groupId => ctl.submitMoveWarehouse(root.target.id, root.target.name, root.target.groupId || "", groupId)
        onCancelled: close()
    }
}
