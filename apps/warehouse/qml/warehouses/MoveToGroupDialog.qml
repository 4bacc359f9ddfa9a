pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem

// The choice of a group for one warehouse, preselected on its current group.
VXDialog {
    id: root
    maxWidth: 0

    property string warehouseName
    property string currentGroupId
    property var choices: []
    property string chosen
    property bool busy: false

    signal confirmed(string groupId)
    signal cancelled()

    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 20
    background: Rectangle { color: AppTheme.current.dialogBackground; radius: 20 }

    onAboutToShow: chosen = currentGroupId

    header: RowLayout {
        spacing: 10
        Item { implicitWidth: 10 }
        VXIcon { name: "move"; color: AppTheme.primaryText; size: 22; Layout.topMargin: 20 }
        Label {
            Layout.topMargin: 20
            text: "Переместить в группу"
            font.pixelSize: 18
            font.weight: Font.Bold
            color: AppTheme.current.onSurface
        }
    }

    contentItem: ColumnLayout {
        spacing: 4
        Label {
            Layout.preferredWidth: 320
            text: "Склад: " + root.warehouseName
            elide: Text.ElideRight
            color: AppTheme.current.secondaryText
        }
        Label {
            visible: root.choices.length === 0
            Layout.topMargin: 8
            text: "Нет доступных групп. Создайте группу."
            color: AppTheme.current.mutedText
        }
        Repeater {
            model: root.choices
            delegate: RadioButton {
                required property var modelData
                text: modelData.name
                checked: root.chosen === modelData.id
                onClicked: root.chosen = modelData.id
            }
        }
    }

    footer: DialogButtonBox {
        objectName: "snackBarClearance"
        background: null
        padding: 12
        Button { flat: true; text: "Отмена"; onClicked: root.cancelled() }
        Button {
            objectName: "moveConfirm"
            text: "Переместить"
            highlighted: true
            enabled: root.choices.length > 0 && !root.busy
            onClicked: root.confirmed(root.chosen)
        }
    }
}
