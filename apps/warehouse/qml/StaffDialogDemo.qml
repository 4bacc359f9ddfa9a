import QtQuick
import QtQuick.Controls.Material
import Velkaro.DesignSystem
import Velkaro.App

// The staff dialog shown on its own for screenshots: VELKARO_STAFF_DEMO=demo|empty chooses the
// data, VELKARO_STAFF_DEMO_TAB=roles the tab and VELKARO_STAFF_DEMO_FORM=newEmployee|employee|newRole|role
// a form opened over it.
Rectangle {
    id: root
    objectName: "staffDialogDemo"
    color: AppTheme.background

    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.accent: AppTheme.primary
    Material.primary: AppTheme.primary
    Material.background: AppTheme.background
    Material.foreground: AppTheme.foreground

    EmployeeManagementDialog { id: dialog }

    // Once the view is in its window, so the dialog finds the window's overlay.
    Timer {
        interval: 50
        running: true
        onTriggered: dialog.show()
    }
}
