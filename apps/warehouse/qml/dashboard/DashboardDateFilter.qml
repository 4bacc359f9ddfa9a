pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem
import Velkaro.App

// The period chips; "Период..." opens the range dialog on the current period, and only a range
// applied there changes it.
Flow {
    id: root

    required property DashboardScreenController ctl

    spacing: 8

    function pickRange() {
        root.ctl.startRangePick(rangeDialog.controller)
        rangeDialog.open()
    }

    Repeater {
        model: ["Сегодня", "Вчера", "Неделя", "Месяц", "Период..."]
        delegate: AbstractButton {
            id: chip
            required property string modelData
            required property int index
            readonly property bool selected: root.ctl.preset === index

            objectName: "periodChip" + index
            implicitHeight: 36
            implicitWidth: implicitContentWidth + 28
            onClicked: index < 4 ? root.ctl.selectPreset(index) : root.pickRange()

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
                text: chip.modelData
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.family: AppTypography.labelLarge.font.family
                font.pixelSize: 13
                font.bold: chip.selected
                color: chip.selected ? AppTheme.primaryText : AppTheme.current.mutedText
            }
        }
    }

    CompactDateRangeDialog {
        id: rangeDialog
        objectName: "rangeDialog"
        onApplied: root.ctl.applyPickedRange(rangeDialog.controller)
    }
}
