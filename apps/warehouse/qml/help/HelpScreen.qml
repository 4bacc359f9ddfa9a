import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The help centre: title, counts and search on top; below, the categories and the articles laid
// out for a computer from a window of the wide width on, for a phone under it.
Rectangle {
    id: root
    objectName: "helpScreen"
    color: AppTheme.background

    // The layout follows the window, not the area the shell leaves beside its side menu.
    readonly property real windowWidth: Window.window ? Window.window.width : width
    readonly property bool desktop: windowWidth >= AppTheme.wideWidth
    readonly property real pad: desktop ? 24 : 12

    HelpScreenController {
        id: ctl
        objectName: "helpScreenController"
    }

    ColumnLayout {
        id: top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: root.pad
        spacing: 8

        Label {
            Layout.fillWidth: true
            text: "Центр Помощи"
            elide: Text.ElideRight
            font: AppTypography.headlineMedium.font
            color: AppTheme.current.onSurface
        }
        Label {
            objectName: "helpCounts"
            Layout.fillWidth: true
            text: ctl.countsText
            elide: Text.ElideRight
            font: AppTypography.bodyMedium.font
            color: AppTheme.current.mutedText
        }
        TextField {
            objectName: "helpSearchField"
            Layout.fillWidth: true
            Layout.topMargin: 4
            placeholderText: "Поиск (например: как списать брак, qr код, зарплата)..."
            leftPadding: 40
            text: ctl.searchText
            onTextEdited: ctl.setSearch(text)
            VXIcon {
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                name: "search"
                size: 20
                color: AppTheme.current.mutedText
            }
        }
    }

    // Each layout is a file of its own, built again when the width crosses the wide width.
    Loader {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: top.bottom
        anchors.bottom: parent.bottom
        anchors.topMargin: 12
        readonly property bool desktop: root.desktop
        onDesktopChanged: load()
        Component.onCompleted: load()
        function load() {
            setSource(desktop ? "HelpDesktopLayout.qml" : "HelpMobileLayout.qml", { ctl: ctl, pad: root.pad });
        }
    }
}
