import QtQuick
import QtQuick.Layouts
import Velkaro.App

// The employee tab's inputs: the employee's login and the role's PIN with its eye button. Enter in
// the login moves on to the PIN; Enter in the PIN signs in.
ColumnLayout {
    id: root
    objectName: "employeeForm"

    required property LoginScreenController ctl

    spacing: 16

    Connections {
        target: root.ctl
        function onFocusRequested(field: string) {
            if (field === "pin") pin.field.forceActiveFocus()
        }
    }

    LoginField {
        objectName: "loginField"
        label: "Логин сотрудника"
        iconName: "person"
        placeholder: "XXXX-XXXX"
        text: root.ctl.login
        onEdited: value => root.ctl.login = value
        onAccepted: root.ctl.loginAccepted()
    }
    LoginField {
        id: pin
        objectName: "pinField"
        label: "PIN-код роли"
        iconName: "pin"
        placeholder: "• • • •"
        secret: true
        hidden: root.ctl.pinHidden
        hiddenLetterSpacing: 6
        eyeButton: true
        text: root.ctl.pin
        onEdited: value => root.ctl.pin = value
        onAccepted: root.ctl.submitEmployee()
        onEyeClicked: root.ctl.togglePinHidden()
    }
}
