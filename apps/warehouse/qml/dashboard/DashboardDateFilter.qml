pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem
import Velkaro.App

// The period chips of the shared period (the dashboard's and the reports page's); the last chip opens
// the range dialog on the current period, and only a range applied there changes it.
Item {
    id: root

    required property PeriodFilter period
    // The last chip's text.
    property string customLabel: "Период..."
    // One row that scrolls sideways instead of wrapping onto further lines.
    property bool singleRow: false

    implicitHeight: chips.height

    function pickRange() {
        root.period.startRangePick(rangeDialog.controller)
        rangeDialog.open()
    }

    Flickable {
        id: strip
        anchors.fill: parent
        contentWidth: chips.width
        contentHeight: chips.height
        interactive: root.singleRow && contentWidth > width
        clip: root.singleRow
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds

        // In one row each chip starts a column of its own: the flow is as wide as its chips.
        Flow {
            id: chips
            flow: root.singleRow ? Flow.TopToBottom : Flow.LeftToRight
            width: root.singleRow ? implicitWidth : root.width
            height: root.singleRow ? 36 : implicitHeight
            spacing: 8

            Repeater {
                model: ["Сегодня", "Вчера", "Неделя", "Месяц", root.customLabel]
                delegate: AbstractButton {
                    id: chip
                    required property string modelData
                    required property int index
                    readonly property bool selected: root.period.preset === index

                    objectName: "periodChip" + index
                    text: modelData
                    implicitHeight: 36
                    implicitWidth: implicitContentWidth + 28
                    onClicked: index < 4 ? root.period.selectPreset(index) : root.pickRange()

                    background: Rectangle {
                        radius: 18
                        color: chip.selected ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.1)
                                             : chip.hovered ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g,
                                                                      AppTheme.primary.b, 0.04)
                                                            : AppTheme.transparent
                        border.width: 1
                        border.color: chip.selected ? AppTheme.primary : AppTheme.current.outline
                    }
                    contentItem: Label {
                        text: chip.text
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.family: AppTypography.labelLarge.font.family
                        font.pixelSize: 13
                        font.bold: chip.selected
                        color: chip.selected ? AppTheme.primaryText : AppTheme.current.mutedText
                    }
                }
            }
        }
    }

    VXEdgeFade {
        anchors.fill: parent
        view: strip
        visible: root.singleRow
    }

    CompactDateRangeDialog {
        id: rangeDialog
        objectName: "rangeDialog"
        onApplied: root.period.applyPickedRange(rangeDialog.controller)
    }
}
