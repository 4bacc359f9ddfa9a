pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The point of sale of "/sales": the catalogue (products or services) and the cart pane side by side
// on a window at least 900 wide; on a narrower one the catalogue alone, with a cart bar at the bottom
// that opens the cart pane in a sheet. Everything shown comes from SalesScreenController.
Rectangle {
    id: root
    objectName: "salesScreen"
    color: AppTheme.background

    readonly property real windowWidth: Window.window ? Window.window.width : width
    readonly property bool wide: windowWidth >= AppTheme.wideWidth

    SalesScreenController {
        id: salesCtl
        objectName: "salesController"
        wide: root.wide
        onFocusSearchRequested: catalog.focusSearch()
        onExecutorChoiceRequested: executorDialog.open()
        onCartSheetRequested: if (!root.wide) sheet.open()
        // No text field keeps the focus on the services side: the wedge scanner adds codes itself there.
        onTabChanged: if (salesCtl.tab === 1) root.forceActiveFocus()
    }

    // Only the first frame of a wide window gives the search field the focus (a wedge scanner types there).
    Timer { id: firstFocus; interval: 0; onTriggered: catalog.focusSearch() }
    Component.onCompleted: if (wide) firstFocus.start()

    RowLayout {
        anchors.fill: parent
        anchors.bottomMargin: bar.visible ? bar.height : 0
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: root.windowWidth < AppTheme.mediumWidth ? 12 : 20
            spacing: root.wide ? 16 : 8

            RowLayout {
                objectName: "salesHeader"
                Layout.fillWidth: true
                spacing: 8
                Label {
                    text: "Продажа"
                    font: AppTypography.displaySmall.font
                    color: AppTheme.current.onSurface
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                }
                Rectangle {
                    objectName: "catalogTabs"
                    implicitWidth: 190
                    implicitHeight: 36
                    radius: 18
                    color: AppTheme.transparent
                    border.color: AppTheme.current.outline
                    Row {
                        anchors.fill: parent
                        Repeater {
                            model: ["Товары", "Услуги"]
                            AbstractButton {
                                id: tab
                                required property int index
                                required property string modelData
                                readonly property bool current: salesCtl.tab === index
                                objectName: index === 0 ? "productsTab" : "servicesTab"
                                width: parent.width / 2
                                height: parent.height
                                onClicked: salesCtl.tab = tab.index
                                background: Rectangle {
                                    radius: 18
                                    color: tab.current ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.14)
                                                       : AppTheme.transparent
                                }
                                contentItem: Label {
                                    text: tab.modelData
                                    font.pixelSize: 13
                                    font.weight: tab.current ? Font.DemiBold : Font.Normal
                                    horizontalAlignment: Text.AlignHCenter
                                    verticalAlignment: Text.AlignVCenter
                                    color: tab.current ? AppTheme.primaryText : AppTheme.current.onSurface
                                }
                            }
                        }
                    }
                }
            }

            StackLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                currentIndex: salesCtl.tab
                SalesCatalogPane {
                    id: catalog
                    ctl: salesCtl
                    windowWidth: root.windowWidth
                }
                SalesServicePane {
                    ctl: salesCtl
                    windowWidth: root.windowWidth
                }
            }
        }
        Rectangle {
            visible: root.wide
            Layout.fillHeight: true
            implicitWidth: 1
            color: AppTheme.current.outline
        }
        Rectangle {
            visible: root.wide
            Layout.preferredWidth: 420
            Layout.fillHeight: true
            color: AppTheme.current.surface
            Loader {
                anchors.fill: parent
                active: root.wide
                source: "SalesCartPane.qml"
            }
        }
    }

    // Narrow: the cart bar, shown while the cart has lines.
    Rectangle {
        id: bar
        objectName: "cartBar"
        visible: !root.wide && salesCtl.cartLineCount > 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 64
        color: AppTheme.current.surface
        Rectangle { anchors.top: parent.top; width: parent.width; height: 1; color: AppTheme.current.outline }
        MouseArea { anchors.fill: parent; onClicked: sheet.open() }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 12
            Rectangle {
                implicitWidth: Math.max(28, count.implicitWidth + 16)
                implicitHeight: 26
                radius: 13
                color: AppTheme.primary
                Label { id: count; objectName: "cartBarCount"; anchors.centerIn: parent; text: salesCtl.cartItems
                        color: AppTheme.onAccent; font.pixelSize: 13; font.weight: Font.Bold }
            }
            Label { text: "Корзина"; font: AppTypography.labelLarge.font; color: AppTheme.current.onSurface
                    Layout.fillWidth: true }
            Label { objectName: "cartBarTotal"; text: salesCtl.cartTotalText; color: AppTheme.primaryText
                    font.pixelSize: AppTypography.headlineSmall.size; font.weight: Font.Bold }
            VXIcon { name: "chevron_right"; size: 22; color: AppTheme.primaryText }
        }
    }

    // Narrow: the cart pane in a sheet of 75 % of the window, made afresh at each opening.
    VXBottomSheet {
        id: sheet
        objectName: "cartSheet"
        openShare: 0.75
        Loader {
            anchors.fill: parent
            active: sheet.visible
            source: "SalesCartPane.qml"
            onLoaded: (item as SalesCartPane).closeRequested.connect(() => sheet.close())
            onStatusChanged: if (status === Loader.Error) { sheet.close(); salesCtl.cartSheetFailed("не удалось открыть корзину", new Error().stack) }
        }
    }

    SalesExecutorDialog {
        id: executorDialog
        ctl: salesCtl
    }
}
