pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velkaro.App

// On a phone: the sections as a strip that scrolls sideways, then the articles, which end with the
// support card.
Item {
    id: layout
    objectName: "helpMobileLayout"

    required property HelpScreenController ctl
    required property real pad

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        ListView {
            id: strip
            objectName: "helpCategoryStrip"
            Layout.fillWidth: true
            Layout.preferredHeight: 44
            orientation: ListView.Horizontal
            spacing: 8
            leftMargin: layout.pad
            rightMargin: layout.pad
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: layout.ctl.categories
            delegate: HelpCategoryTab {
                required property var modelData
                height: strip.height
                compact: true
                category: modelData
                selected: modelData.key === layout.ctl.selectedKey
                onChosen: layout.ctl.selectCategory(modelData.key)
            }
        }

        HelpContentArea {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: layout.pad
            Layout.rightMargin: layout.pad
            ctl: layout.ctl
            bottomPad: layout.pad
            withSupport: true
        }
    }
}
