pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// On a computer: the sections as a vertical list with the support card under it on the left, the
// articles on the right.
Item {
    id: layout
    objectName: "helpDesktopLayout"

    required property HelpScreenController ctl
    required property real pad

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: layout.pad
        anchors.rightMargin: layout.pad
        spacing: 24

        Flickable {
            Layout.preferredWidth: 300
            Layout.fillHeight: true
            contentHeight: side.implicitHeight + layout.pad
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            ColumnLayout {
                id: side
                width: parent.width
                spacing: 6

                Label {
                    Layout.fillWidth: true
                    Layout.bottomMargin: 6
                    text: "Разделы инструкций"
                    font: AppTypography.labelLarge.font
                    color: AppTheme.current.onSurface
                }
                Repeater {
                    model: layout.ctl.categories
                    delegate: HelpCategoryTab {
                        required property var modelData
                        Layout.fillWidth: true
                        category: modelData
                        selected: modelData.key === layout.ctl.selectedKey
                        onChosen: layout.ctl.selectCategory(modelData.key)
                    }
                }
                HelpSupportCard {
                    Layout.fillWidth: true
                    Layout.topMargin: 18
                    ctl: layout.ctl
                    stacked: false
                }
            }
        }

        HelpContentArea {
            Layout.fillWidth: true
            Layout.fillHeight: true
            ctl: layout.ctl
            bottomPad: layout.pad
            withSupport: false
        }
    }
}
