import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The sign-in screen: logo and title, the owner and employee tabs, the selected tab's form, the
// sign-in error, the sign-in button, the biometric re-login and the version line. Everything shown
// and done comes from LoginScreenController; the view only lays it out.
Rectangle {
    id: root
    objectName: "loginScreen"
    color: AppTheme.background

    readonly property bool narrow: width < AppTheme.mediumWidth

    component TabPart: MouseArea {
        id: part
        property bool selected
        property string text
        property string iconName
        Layout.fillWidth: true
        Layout.fillHeight: true
        cursorShape: Qt.PointingHandCursor
        RowLayout {
            anchors.centerIn: parent
            spacing: 8
            VXIcon {
                name: part.iconName
                size: 18
                color: part.selected ? AppTheme.onAccent : AppTheme.current.secondaryText
            }
            Label {
                text: part.text
                font: AppTypography.labelLarge.font
                color: part.selected ? AppTheme.onAccent : AppTheme.current.secondaryText
            }
        }
    }

    LoginScreenController {
        id: ctl
        objectName: "loginController"
        onFocusRequested: field => {
            if (field === "ownerLogin") ownerLogin.field.forceActiveFocus()
            else if (field === "ownerPassword") ownerPassword.field.forceActiveFocus()
        }
    }

    Flickable {
        anchors.fill: parent
        anchors.bottomMargin: version.height + 24
        contentHeight: Math.max(height, column.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: column
            width: Math.min(440, root.width - (root.narrow ? 32 : 48))
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(24, (parent.height - implicitHeight) / 2)
            spacing: 20

            NumberAnimation on opacity {
                from: 0
                to: 1
                duration: 700
                easing.type: Easing.OutCubic
                running: true
            }

            // 1. Logo and title
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                width: 80
                height: 80
                radius: 40
                clip: true
                gradient: Gradient {
                    GradientStop { position: 0; color: AppTheme.buttonGradientStart }
                    GradientStop { position: 1; color: AppTheme.buttonGradientEnd }
                }
                Image {
                    anchors.fill: parent
                    source: "image://velkaro/logo"
                    fillMode: Image.PreserveAspectCrop
                    smooth: true
                }
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: "Вход в Velkaro"
                font: AppTypography.headlineMedium.font
                color: AppTheme.current.onSurface
            }

            // 2. Tab switch
            Rectangle {
                id: tabs
                objectName: "tabSwitch"
                Layout.fillWidth: true
                implicitHeight: 52
                radius: 16
                color: AppTheme.current.inputFill

                Rectangle {
                    objectName: "tabHighlight"
                    y: 4
                    x: ctl.ownerTab ? 4 : tabs.width / 2
                    width: tabs.width / 2 - 4
                    height: tabs.height - 8
                    radius: 12
                    color: AppTheme.primary
                    Behavior on x {
                        NumberAnimation { duration: 250; easing.type: Easing.OutCubic }
                    }
                }

                RowLayout {
                    anchors.fill: parent
                    spacing: 0
                    TabPart {
                        objectName: "ownerTab"
                        selected: ctl.ownerTab
                        onClicked: ctl.selectTab(true)
                        text: "Владелец"
                        iconName: "shield"
                    }
                    TabPart {
                        objectName: "employeeTab"
                        selected: !ctl.ownerTab
                        onClicked: ctl.selectTab(false)
                        text: "Сотрудник"
                        iconName: "badge"
                    }
                }
            }

            // 3. The selected tab's form, cross-faded
            Item {
                Layout.fillWidth: true
                implicitHeight: ctl.ownerTab ? ownerForm.implicitHeight : employeeForm.implicitHeight

                ColumnLayout {
                    id: ownerForm
                    objectName: "ownerForm"
                    width: parent.width
                    spacing: 16
                    opacity: ctl.ownerTab ? 1 : 0
                    visible: opacity > 0
                    Behavior on opacity { NumberAnimation { duration: 250 } }

                    LoginField {
                        id: ownerLogin
                        objectName: "ownerLoginField"
                        label: "Логин компании"
                        iconName: "person"
                        placeholder: "Логин, выданный компании"
                        text: ctl.ownerLogin
                        onEdited: value => ctl.ownerLogin = value
                        onAccepted: ctl.ownerLoginAccepted()
                    }
                    LoginField {
                        id: ownerPassword
                        objectName: "ownerPasswordField"
                        label: "Пароль владельца"
                        iconName: "lock"
                        placeholder: "Пароль"
                        secret: true
                        hidden: true
                        text: ctl.ownerPassword
                        onEdited: value => ctl.ownerPassword = value
                        onAccepted: ctl.submitOwner()
                    }
                }

                // Made when the tab is first chosen, then kept: it fades out as the owner's form does.
                Loader {
                    id: employeeForm
                    width: parent.width
                    active: false
                    opacity: ctl.ownerTab ? 0 : 1
                    visible: opacity > 0
                    Behavior on opacity { NumberAnimation { duration: 250 } }
                    Component.onCompleted: setSource("auth/LoginEmployeeForm.qml", { ctl: ctl })
                }
                Binding {
                    target: employeeForm
                    property: "active"
                    value: true
                    when: !ctl.ownerTab
                    restoreMode: Binding.RestoreNone
                }
            }

            // 4. The sign-in error, made while there is one
            Loader {
                active: ctl.error !== ""
                visible: active
                Layout.fillWidth: true
                Component.onCompleted: setSource("auth/LoginErrorBox.qml", { ctl: ctl })
            }

            // 5. Sign-in button
            VXButton {
                objectName: "signInButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 52
                text: "Войти"
                icon: "arrow_forward"
                loading: ctl.isLoading
                action: () => ctl.submit()
            }

            // 6. Biometric re-login, made when the device offers it
            Loader {
                active: ctl.showBiometric
                visible: active
                Layout.fillWidth: true
                Component.onCompleted: setSource("auth/LoginBiometricPart.qml", { ctl: ctl })
            }
        }
    }

    // 7. Version
    Label {
        id: version
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        text: "Velkaro v0.1.0"
        font: AppTypography.bodySmall.font
        color: AppTheme.current.mutedText
    }
}
