pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem

// The three-page introduction: groups, warehouses, staff; dots under it and "Понятно".
Rectangle {
    id: root

    required property var steps
    required property int page

    signal pageChosen(int page)
    signal dismissed()

    implicitHeight: column.implicitHeight + 24
    radius: 16
    color: AppTheme.current.cardColor
    border.color: AppTheme.current.vxCardBorderColor

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        SwipeView {
            id: pager
            objectName: "onboardingPager"
            Layout.fillWidth: true
            Layout.preferredHeight: 150
            clip: true
            currentIndex: root.page
            onCurrentIndexChanged: root.pageChosen(currentIndex)

            Repeater {
                model: root.steps
                delegate: Item {
                    id: pageItem
                    required property var modelData
                    RowLayout {
                        anchors.fill: parent
                        anchors.margins: 8
                        spacing: 16
                        Rectangle {
                            Layout.alignment: Qt.AlignVCenter
                            implicitWidth: 56
                            implicitHeight: 56
                            radius: 16
                            readonly property color accent: pageItem.modelData.accent
                            color: Qt.rgba(accent.r, accent.g, accent.b, 0.14)
                            VXIcon {
                                anchors.centerIn: parent
                                name: pageItem.modelData.icon
                                color: pageItem.modelData.accent
                                size: 28
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignVCenter
                            spacing: 6
                            Label {
                                Layout.fillWidth: true
                                text: pageItem.modelData.title
                                font.pixelSize: 16
                                font.weight: Font.Bold
                                color: AppTheme.current.onSurface
                            }
                            Label {
                                Layout.fillWidth: true
                                text: pageItem.modelData.text
                                font.pixelSize: 13
                                lineHeight: 1.15
                                wrapMode: Text.WordWrap
                                color: AppTheme.current.secondaryText
                            }
                        }
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Row {
                spacing: 6
                Repeater {
                    model: root.steps
                    delegate: Rectangle {
                        id: dot
                        required property var modelData
                        required property int index
                        width: dot.index === root.page ? 20 : 8
                        height: 8
                        radius: 4
                        color: dot.index === root.page ? dot.modelData.accent : AppTheme.current.outline
                        Behavior on width { NumberAnimation { duration: 200 } }
                    }
                }
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "onboardingDismiss"
                flat: true
                text: "Понятно"
                onClicked: root.dismissed()
            }
        }
    }
}
