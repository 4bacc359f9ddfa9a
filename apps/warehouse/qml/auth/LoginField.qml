import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem

// A labelled input of the sign-in screen: an icon and a label over a filled text field, with an
// optional eye button at its end that shows or hides what is typed.
ColumnLayout {
    id: root

    property string label
    property string iconName
    property alias placeholder: field.placeholderText
    property alias text: field.text
    property alias field: field
    property bool secret: false
    property bool hidden: false
    property bool eyeButton: false
    property real hiddenLetterSpacing: 0

    signal accepted
    signal edited(string text)
    signal eyeClicked

    spacing: 8
    Layout.fillWidth: true

    RowLayout {
        spacing: 6
        VXIcon {
            name: root.iconName
            size: 18
            color: AppTheme.current.secondaryText
        }
        Label {
            text: root.label
            font: AppTypography.labelLarge.font
            color: AppTheme.current.onSurface
        }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 52
        radius: AppTheme.current.inputRadius
        color: AppTheme.current.inputFill
        border.width: field.activeFocus ? AppTheme.current.inputFocusBorderWidth : 0
        border.color: AppTheme.current.inputFocusBorderColor

        TextField {
            id: field
            anchors.left: parent.left
            anchors.right: eye.visible ? eye.left : parent.right
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: AppTheme.current.inputPaddingH
            rightPadding: AppTheme.current.inputPaddingH
            background: null
            font.pixelSize: 16
            font.letterSpacing: root.secret && root.hidden ? root.hiddenLetterSpacing : 0
            echoMode: root.secret && root.hidden ? TextInput.Password : TextInput.Normal
            passwordCharacter: "•"
            placeholderTextColor: AppTheme.current.inputHintColor
            color: AppTheme.current.onSurface
            selectByMouse: true
            onAccepted: root.accepted()
            onTextEdited: root.edited(text)
        }

        // Made only for a field that has one: hidden, it would still be made with the sign-in form.
        Loader {
            id: eye
            active: root.eyeButton
            visible: active
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: ToolButton {
                objectName: "eyeButton"
                focusPolicy: Qt.NoFocus
                contentItem: VXIcon {
                    size: 20
                    color: AppTheme.current.secondaryText
                }
            }
            onLoaded: {
                const button = eye.item as ToolButton
                button.clicked.connect(root.eyeClicked)
                const icon = button.contentItem as VXIcon
                icon.name = Qt.binding(() => root.hidden ? "eye" : "eye_off")
            }
        }
    }
}
