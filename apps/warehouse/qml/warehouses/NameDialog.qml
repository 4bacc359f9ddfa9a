import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem

// One name field with a title: creating a group, renaming a warehouse or a group. What the name
// does is the screen controller's business.
VXDialog {
    id: root
    maxWidth: 0

    property string iconName: "folder"
    property string heading
    property string fieldLabel
    property string hint
    property string confirmText: "Создать"
    property string initialText
    property bool busy: false

    signal confirmed(string text)
    signal cancelled()

    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 20
    background: Rectangle { color: AppTheme.current.dialogBackground; radius: 20 }

    onAboutToShow: {
        field.text = initialText
        field.selectAll()
        field.forceActiveFocus()
    }

    header: RowLayout {
        spacing: 10
        Item { implicitWidth: 10 }
        VXIcon { name: root.iconName; color: AppTheme.primaryText; size: 22; Layout.topMargin: 20 }
        Label {
            Layout.topMargin: 20
            text: root.heading
            font.pixelSize: 18
            font.weight: Font.Bold
            color: AppTheme.current.onSurface
        }
    }

    // Built with the dialog (not deferred), so the field can be reached by its id.
    contentItem: body
    readonly property Item body: ColumnLayout {
        spacing: 6
        Label { text: root.fieldLabel; font.pixelSize: 12; color: AppTheme.current.secondaryText }
        TextField {
            id: field
            objectName: "nameField"
            Layout.preferredWidth: Math.min(360, (root.parent ? root.parent.width : 400) - 80)
            placeholderText: root.hint
            onAccepted: root.confirmed(text)
        }
    }

    footer: DialogButtonBox {
        objectName: "snackBarClearance"
        background: null
        padding: 12
        Button {
            flat: true
            text: "Отмена"
            onClicked: root.cancelled()
        }
        Button {
            objectName: "nameConfirm"
            text: root.confirmText
            highlighted: true
            enabled: !root.busy
            onClicked: root.confirmed(field.text)
        }
    }
}
