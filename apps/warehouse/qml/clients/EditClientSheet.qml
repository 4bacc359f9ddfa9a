import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The client editor, rising from the bottom. Its state and every rule live in the
// EditClientController it is opened with.
VXBottomSheet {
    id: sheet
    objectName: "editClientSheet"

    property EditClientController editor: null
    // The content stays above an on-screen keyboard.
    readonly property var inputMethod: Qt.inputMethod
    readonly property real keyboardMargin: inputMethod.visible ? inputMethod.keyboardRectangle.height + 12 : 24

    function openFor(controller) {
        if (!controller) return
        editor = controller
        open()
        if (!editor.isEditing) nameField.forceActiveFocus()
    }

    openShare: 0.94
    maxWidth: 720
    // The kit's handle stands where this form's own stood; the title starts under it as before.
    contentTop: 20
    fitHeight: content.implicitHeight + keyboardMargin + 36
    draggable: false
    onClosed: editor = null

    enter: Transition { NumberAnimation { property: "y"; from: sheet.parent ? sheet.parent.height : 0; duration: 200; easing.type: Easing.OutCubic } }

    Connections {
        target: sheet.editor
        function onCloseRequested() { sheet.close() }
    }

    component FieldLabel: Label {
        font: AppTypography.labelMedium.font
        color: AppTheme.current.mutedText
    }

    Flickable {
        anchors.fill: parent
        anchors.bottomMargin: sheet.keyboardMargin
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: content
            x: 20
            width: sheet.width - 40
            spacing: 8
            enabled: sheet.editor !== null

            RowLayout {
                Layout.fillWidth: true
                Label {
                    objectName: "editorTitle"
                    Layout.fillWidth: true
                    text: sheet.editor ? sheet.editor.title : ""
                    font: AppTypography.headlineSmall.font
                    color: AppTheme.current.onSurface
                    elide: Text.ElideRight
                }
                RoundButton {
                    objectName: "closeEditorButton"
                    flat: true
                    onClicked: sheet.close()
                    contentItem: VXIcon { name: "close"; size: 20; color: AppTheme.current.onSurface }
                }
            }

            FieldLabel { text: "Имя / Название *" }
            TextField {
                id: nameField
                objectName: "clientNameField"
                Layout.fillWidth: true
                placeholderText: "Например, Асанов Бакыт или ТОО «Ала-Тоо Трейд»"
                text: sheet.editor ? sheet.editor.name : ""
                onTextEdited: sheet.editor.name = text
            }

            GridLayout {
                Layout.fillWidth: true
                columns: sheet.width < 420 ? 1 : 2
                columnSpacing: 12
                rowSpacing: 8
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    FieldLabel { text: "Телефон" }
                    TextField {
                        objectName: "clientPhoneField"
                        Layout.fillWidth: true
                        inputMethodHints: Qt.ImhDialableCharactersOnly
                        placeholderText: "+996 700 123 456"
                        text: sheet.editor ? sheet.editor.phone : ""
                        onTextEdited: sheet.editor.phone = text
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    FieldLabel { text: "Тип клиента" }
                    ComboBox {
                        objectName: "clientTypeBox"
                        Layout.fillWidth: true
                        model: sheet.editor ? sheet.editor.typeLabels : []
                        currentIndex: sheet.editor ? sheet.editor.typeIndex : 0
                        onActivated: index => sheet.editor.typeIndex = index
                    }
                }
            }

            FieldLabel { text: "Email" }
            TextField {
                objectName: "clientEmailField"
                Layout.fillWidth: true
                inputMethodHints: Qt.ImhEmailCharactersOnly
                placeholderText: "client@example.kg"
                text: sheet.editor ? sheet.editor.email : ""
                onTextEdited: sheet.editor.email = text
            }

            FieldLabel { text: "Примечание" }
            TextArea {
                objectName: "clientNotesField"
                Layout.fillWidth: true
                Layout.preferredHeight: 72
                wrapMode: TextEdit.Wrap
                placeholderText: "Дополнительная информация"
                text: sheet.editor ? sheet.editor.notes : ""
                onTextChanged: if (sheet.editor && text !== sheet.editor.notes) sheet.editor.notes = text
            }

            VXButton {
                objectName: "saveClientButton"
                readonly property bool busy: sheet.editor !== null && sheet.editor.busy
                Layout.fillWidth: true
                Layout.topMargin: 8
                // While saving, a small spinner stands in place of the label.
                text: busy ? "" : (sheet.editor ? sheet.editor.saveLabel : "")
                loading: busy
                enabled: !busy
                action: () => sheet.editor.save()
            }
        }
    }
}
