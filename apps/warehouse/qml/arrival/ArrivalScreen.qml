import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The goods receipt section: the catalogue and the invoice side by side on a wide window; on a
// narrower one the catalogue alone, with the invoice in a sheet opened from a bar at the bottom.
// F2 posts from anywhere inside the screen. Everything shown comes from ArrivalScreenController.
Rectangle {
    id: root
    objectName: "arrivalScreen"
    color: AppTheme.background
    focus: true

    readonly property real windowWidth: Window.window ? Window.window.width : width
    readonly property real windowHeight: Window.window ? Window.window.height : height
    readonly property bool wide: windowWidth >= AppTheme.wideWidth

    ArrivalScreenController {
        id: arrivalCtl
        wide: root.wide
        onFocusSearchRequested: catalog.focusSearch()
        onQuickCreateRequested: code => quickCreate.openFor(arrivalCtl.quickCreateForm(), code)
        onPosted: closeSheet => { if (closeSheet) sheet.close() }
        onInvoiceSheetRequested: if (!root.wide) sheet.open()
    }

    Keys.onPressed: event => {
        // Not while quick creation is open over the screen: F2 belongs to the invoice.
        if (event.key === Qt.Key_F2 && event.modifiers === Qt.NoModifier && !quickCreate.visible) {
            arrivalCtl.post(true)
            event.accepted = true
        }
    }

    Timer { id: searchFocus; interval: 0; onTriggered: catalog.focusSearch() }
    Component.onCompleted: {
        if (wide) {
            root.forceActiveFocus()
            searchFocus.start()
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.bottomMargin: bar.visible ? bar.height : 0
        spacing: 0

        ArrivalCatalogPane {
            id: catalog
            ctl: arrivalCtl
            windowWidth: root.windowWidth
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
        Rectangle {
            visible: root.wide
            Layout.fillHeight: true
            implicitWidth: 1
            color: AppTheme.current.dividerColor
        }
        Rectangle {
            visible: root.wide
            Layout.preferredWidth: 420
            Layout.fillHeight: true
            color: AppTheme.current.surface
            // Only while wide, which is never compact.
            Loader {
                anchors.fill: parent
                active: root.wide
                Component.onCompleted: setSource("ArrivalInvoicePane.qml", { ctl: arrivalCtl, compact: false })
            }
        }
    }

    // Narrow: the bar that opens the invoice sheet, shown while the invoice has lines.
    Rectangle {
        id: bar
        objectName: "invoiceBar"
        visible: !root.wide && arrivalCtl.lineCount > 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 64
        color: AppTheme.current.surface
        Rectangle { anchors.top: parent.top; width: parent.width; height: 1; color: AppTheme.current.dividerColor }
        MouseArea { anchors.fill: parent; onClicked: sheet.open() }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 12
            Rectangle {
                implicitWidth: Math.max(32, count.implicitWidth + 16)
                implicitHeight: 28
                radius: 14
                color: AppTheme.primary
                Label { id: count; anchors.centerIn: parent; text: arrivalCtl.lineCount; color: AppTheme.onAccent
                        font: AppTypography.labelLarge.font }
            }
            ColumnLayout {
                spacing: 0
                Layout.fillWidth: true
                Label { text: "Накладная"; font: AppTypography.labelMedium.font; color: AppTheme.current.mutedText }
                Label { objectName: "barTotal"; text: arrivalCtl.totalText; font: AppTypography.labelLarge.font
                        color: AppTheme.current.onSurface }
            }
            VXIcon { name: "expand"; size: 22; color: AppTheme.current.onSurface }
        }
    }

    // Narrow: the invoice as a bottom sheet, opening at 80 % of the window and dragged up to 95 %.
    VXBottomSheet {
        id: sheet
        objectName: "invoiceSheet"
        openShare: 0.8
        // F2 inside the sheet posts as well.
        FocusScope {
            anchors.fill: parent
            focus: true
            Keys.onPressed: event => {
                if (event.key === Qt.Key_F2 && event.modifiers === Qt.NoModifier) {
                    arrivalCtl.post(true)
                    event.accepted = true
                }
            }
            ArrivalInvoicePane {
                anchors.fill: parent
                ctl: arrivalCtl
                compact: root.windowWidth < AppTheme.mediumWidth
            }
        }
    }

    QuickCreateProductDialog {
        id: quickCreate
        onFinished: form => arrivalCtl.quickCreateFinished(form)
    }
}
