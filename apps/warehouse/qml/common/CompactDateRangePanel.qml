pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The content of the compact date range dialog: title, presets, the from–to box, a month
// calendar and the apply button. The controller holds every rule; this only lays out.
ColumnLayout {
    id: panel

    required property CompactDateRangeController controller
    signal closeRequested()
    signal applyRequested()

    // Not "onSurface": a name of "on" and a capital is taken for a signal handler and reads as no colour.
    readonly property color ink: AppTheme.current.onSurface
    // Changes whenever the highlighted day can move: with the range and with the end being chosen.
    readonly property string highlightKey: controller.startText + "|" + controller.endText + "|" + controller.choosingEnd
    function faded(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    spacing: 12

    RowLayout {
        Layout.fillWidth: true
        Label {
            Layout.fillWidth: true
            text: "Выберите период"
            font: AppTypography.headlineSmall.font
            lineHeight: AppTypography.headlineSmall.height
            color: panel.ink
        }
        AbstractButton {
            id: closeButton
            objectName: "dateRangeClose"
            implicitWidth: 32
            implicitHeight: 32
            onClicked: panel.closeRequested()
            contentItem: Item {
                VXIcon { anchors.centerIn: parent; name: "close"; size: 20; color: panel.ink }
            }
            background: Rectangle {
                radius: 16
                color: closeButton.hovered ? panel.faded(panel.ink, 0.08) : AppTheme.transparent
            }
        }
    }

    Flow {
        Layout.fillWidth: true
        spacing: 6
        Repeater {
            model: panel.controller.presets
            delegate: AbstractButton {
                id: chip
                required property string modelData
                required property int index
                objectName: "datePreset" + index
                implicitWidth: (contentItem ? contentItem.implicitWidth : 0) + 20
                implicitHeight: 30
                onClicked: panel.controller.applyPreset(chip.index)
                background: Rectangle {
                    radius: 6
                    color: chip.down ? panel.faded(panel.ink, 0.08) : AppTheme.transparent
                    border.width: 1
                    border.color: AppTheme.current.outline
                }
                contentItem: Label {
                    text: chip.modelData
                    font.pixelSize: 12
                    color: panel.faded(panel.ink, 0.7)
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: fromTo.implicitHeight + 20
        radius: 8
        color: panel.faded(AppTheme.primary, 0.08)

        RowLayout {
            id: fromTo
            anchors.fill: parent
            anchors.margins: 10
            spacing: 8

            AbstractButton {
                objectName: "dateRangeStart"
                Layout.fillWidth: true
                implicitHeight: contentItem ? contentItem.implicitHeight : 0
                onClicked: panel.controller.choosingEnd = false
                contentItem: Column {
                    spacing: 2
                    Label { text: "От"; font.pixelSize: 10; color: panel.faded(panel.ink, 0.5) }
                    Label {
                        text: panel.controller.startText
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: panel.controller.choosingEnd ? panel.ink : AppTheme.primaryText
                    }
                }
            }
            VXIcon { name: "arrow_forward"; size: 18; color: panel.faded(panel.ink, 0.5) }
            AbstractButton {
                objectName: "dateRangeEnd"
                Layout.fillWidth: true
                implicitHeight: contentItem ? contentItem.implicitHeight : 0
                onClicked: panel.controller.choosingEnd = true
                contentItem: Column {
                    spacing: 2
                    Label {
                        anchors.right: parent.right
                        text: "До"
                        font.pixelSize: 10
                        color: panel.faded(panel.ink, 0.5)
                    }
                    Label {
                        anchors.right: parent.right
                        text: panel.controller.endText
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: panel.controller.choosingEnd ? AppTheme.primaryText : panel.ink
                    }
                }
            }
        }
    }

    ColumnLayout {
        objectName: "dateRangeCalendar"
        Layout.fillWidth: true
        Layout.preferredHeight: 280
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                leftPadding: 8
                text: panel.controller.shownMonthTitle
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: panel.ink
            }
            Repeater {
                model: [{ icon: "chevron_left", next: false }, { icon: "chevron_right", next: true }]
                delegate: AbstractButton {
                    id: arrow
                    required property var modelData
                    implicitWidth: 32
                    implicitHeight: 32
                    enabled: arrow.modelData.next ? panel.controller.canShowNext : panel.controller.canShowPrevious
                    opacity: enabled ? 1 : 0.3
                    onClicked: arrow.modelData.next ? panel.controller.showNextMonth()
                                                    : panel.controller.showPreviousMonth()
                    contentItem: Item {
                        VXIcon { anchors.centerIn: parent; name: arrow.modelData.icon; size: 20; color: panel.ink }
                    }
                }
            }
        }

        DayOfWeekRow {
            Layout.fillWidth: true
            Component.onCompleted: locale = Qt.locale("ru_RU")
            delegate: Label {
                required property string shortName
                text: shortName
                font.pixelSize: 12
                color: panel.faded(panel.ink, 0.5)
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }

        // Six weeks from the Monday on or before the month's first day. The stock month grid is not
        // used: it writes a context property into each day's context, which Qt refuses (with a
        // warning per day) for days that declare required properties.
        Item {
            id: monthGrid
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitWidth: 7 * 32 + 6 * monthGrid.spacing
            implicitHeight: 6 * 32 + 5 * monthGrid.spacing
            readonly property int spacing: 2
            readonly property int shownYear: panel.controller.shownYear
            readonly property int shownMonth: panel.controller.shownMonth - 1
            readonly property int lead: (new Date(shownYear, shownMonth, 1).getDay() + 6) % 7
            readonly property real cellWidth: (width - spacing * 6) / 7
            readonly property real cellHeight: (height - spacing * 5) / 6

            Repeater {
                model: 42
                delegate: AbstractButton {
                    id: dayCell
                    required property int index
                    readonly property var date: new Date(monthGrid.shownYear, monthGrid.shownMonth,
                                                         1 - monthGrid.lead + index)
                    readonly property int day: date.getDate()
                    readonly property int month: date.getMonth()
                    readonly property int year: date.getFullYear()
                    readonly property bool today: {
                        const now = new Date()
                        return now.getFullYear() === year && now.getMonth() === month && now.getDate() === day
                    }
                    readonly property bool inMonth: month === monthGrid.shownMonth
                    readonly property bool selectable: inMonth && panel.controller.isSelectable(year, month + 1, day)
                    readonly property bool highlighted: inMonth && panel.highlightKey !== ""
                                                        && panel.controller.isHighlighted(year, month + 1, day)
                    x: (index % 7) * (monthGrid.cellWidth + monthGrid.spacing)
                    y: Math.floor(index / 7) * (monthGrid.cellHeight + monthGrid.spacing)
                    width: monthGrid.cellWidth
                    height: monthGrid.cellHeight
                    enabled: selectable
                    onClicked: panel.controller.pickDay(year, month + 1, day)
                    background: Rectangle {
                        anchors.centerIn: parent
                        width: Math.min(dayCell.width, dayCell.height, 36)
                        height: width
                        radius: width / 2
                        color: dayCell.highlighted ? AppTheme.primary
                                                   : dayCell.hovered ? panel.faded(panel.ink, 0.08) : AppTheme.transparent
                        border.width: dayCell.today && !dayCell.highlighted && dayCell.inMonth ? 1 : 0
                        border.color: AppTheme.primaryText
                    }
                    contentItem: Label {
                        text: dayCell.inMonth ? dayCell.day : ""
                        font.pixelSize: 13
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: dayCell.highlighted ? AppTheme.onAccent
                                                   : panel.faded(panel.ink, dayCell.selectable ? 1 : 0.3)
                    }
                }
            }
        }
    }

    AbstractButton {
        id: applyButton
        objectName: "dateRangeApply"
        Layout.fillWidth: true
        implicitHeight: 44
        onClicked: panel.applyRequested()
        background: Rectangle {
            radius: 8
            color: applyButton.down ? Qt.darker(AppTheme.primary, 1.1) : AppTheme.primary
        }
        contentItem: Label {
            text: "Применить"
            color: AppTheme.current.onPrimary
            font: AppTypography.labelLarge.font
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }
}
