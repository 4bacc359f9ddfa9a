pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem
import Velkaro.App

// The detail area under the opened journal row: a spinner while the operation is read, then its
// lines, its notes and the table of its goods, transfer, write-off or audit lines, or "Не удалось
// загрузить" when the read gave nothing.
Column {
    id: root

    required property ReportsScreenController ctl
    // The operation's colour.
    required property color accent

    readonly property var table: ctl.detailTable
    readonly property var head: table.head || []
    readonly property var foot: table.foot || []
    readonly property bool wide: width >= 420

    function toneColor(tone) {
        switch (tone) {
        case ReportsScreenController.Red: return AppTheme.errorText
        case ReportsScreenController.Green: return AppTheme.successText
        case ReportsScreenController.Blue: return AppTheme.infoText
        case ReportsScreenController.Accent: return root.accent
        case ReportsScreenController.Amber: return AppTheme.warningText
        }
        return AppTheme.current.onSurface
    }
    // The first column takes the free width; the others are fixed.
    function columnWidth(column) {
        const rest = root.wide ? 96 : 72
        return column === 0 ? Math.max(60, root.width - 16 - 3 * rest) : rest
    }

    objectName: "reportsDetail"
    spacing: 8

    Rectangle {
        width: parent.width
        height: 1
        color: AppTheme.current.outline
        opacity: 0.6
    }

    VXSpinner {
        objectName: "detailSpinner"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: root.ctl.detailLoading
        implicitWidth: 24
        implicitHeight: 24
        strokeWidth: 3
        color: AppTheme.primary
    }

    Label {
        objectName: "detailFailed"
        visible: root.ctl.detailFailed
        text: "Не удалось загрузить"
        font: AppTypography.bodyMedium.font
        color: AppTheme.current.mutedText
    }

    // _Line: the label in a fixed column, the value cut when too long.
    Repeater {
        model: root.ctl.detailLines
        delegate: Row {
            id: line
            required property var modelData
            objectName: "detailLine"
            width: root.width
            spacing: 8
            Label {
                id: caption
                width: root.wide ? 140 : 112
                text: line.modelData.label
                elide: Text.ElideRight
                font: AppTypography.bodySmall.font
                color: AppTheme.current.mutedText
            }
            Label {
                width: Math.max(0, line.width - caption.width - line.spacing)
                text: line.modelData.value
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: AppTypography.bodyMedium.font.family
                font.pixelSize: AppTypography.bodySmall.font.pixelSize
                font.weight: Font.Medium
                color: root.toneColor(line.modelData.tone)
            }
        }
    }

    Row {
        objectName: "detailNotes"
        width: parent.width
        visible: root.ctl.detailNotes.length > 0
        spacing: 8
        VXIcon {
            name: "comment"
            size: 16
            color: AppTheme.current.mutedText
        }
        Label {
            width: parent.width - 16 - parent.spacing
            text: root.ctl.detailNotes
            wrapMode: Text.Wrap
            font.family: AppTypography.bodySmall.font.family
            font.pixelSize: AppTypography.bodySmall.font.pixelSize
            font.italic: true
            color: AppTheme.current.mutedText
        }
    }

    Label {
        objectName: "detailEmptyTable"
        visible: (root.table.emptyText || "").length > 0
        text: root.table.emptyText || ""
        font: AppTypography.bodySmall.font
        color: AppTheme.current.mutedText
    }

    // The item table: a head, the rows (a write-off line's comment as a row of its own) and a foot.
    Rectangle {
        objectName: "detailTable"
        visible: root.head.length > 0
        width: parent.width
        height: cells.implicitHeight
        radius: 8
        color: AppTheme.transparent
        border.width: 1
        border.color: AppTheme.current.outline

        Column {
            id: cells
            width: parent.width

            Rectangle {
                width: parent.width
                height: 30
                radius: 8
                color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.06)
                Row {
                    x: 8
                    height: parent.height
                    Repeater {
                        model: root.head
                        delegate: Label {
                            required property string modelData
                            required property int index
                            width: root.columnWidth(index)
                            height: parent.height
                            verticalAlignment: Text.AlignVCenter
                            horizontalAlignment: index === 0 ? Text.AlignLeft : Text.AlignRight
                            rightPadding: index === 3 ? 8 : 4
                            text: modelData
                            elide: Text.ElideRight
                            font: AppTypography.labelSmall.font
                            color: AppTheme.current.mutedText
                        }
                    }
                }
            }

            Repeater {
                model: root.table.rows || []
                delegate: Column {
                    id: tableRow
                    required property var modelData
                    objectName: "detailTableRow"
                    width: cells.width
                    Rectangle {
                        width: parent.width
                        height: 1
                        color: AppTheme.current.outline
                        opacity: 0.5
                    }
                    Row {
                        x: 8
                        Repeater {
                            model: tableRow.modelData
                            delegate: Label {
                                required property var modelData
                                required property int index
                                // A row of one cell (a comment) spans the table.
                                width: tableRow.modelData.length === 1 ? cells.width - 16 : root.columnWidth(index)
                                topPadding: tableRow.modelData.length === 1 ? 0 : 6
                                bottomPadding: 6
                                horizontalAlignment: index === 0 ? Text.AlignLeft : Text.AlignRight
                                rightPadding: index === 3 ? 8 : 4
                                text: modelData.text
                                elide: Text.ElideRight
                                maximumLineCount: tableRow.modelData.length === 1 ? 3 : 1
                                wrapMode: tableRow.modelData.length === 1 ? Text.Wrap : Text.NoWrap
                                font.family: AppTypography.bodySmall.font.family
                                font.pixelSize: tableRow.modelData.length === 1 ? 11 : AppTypography.bodySmall.font.pixelSize
                                font.italic: tableRow.modelData.length === 1
                                color: modelData.dimmed ? AppTheme.current.mutedText : root.toneColor(modelData.tone)
                            }
                        }
                    }
                }
            }

            Column {
                width: parent.width
                visible: root.foot.length > 0
                Rectangle {
                    width: parent.width
                    height: 1
                    color: AppTheme.current.outline
                }
                Item {
                    objectName: "detailTableFoot"
                    width: parent.width
                    height: 32
                    Label {
                        x: 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.foot.length > 0 ? root.foot[0].text : ""
                        font.family: AppTypography.labelMedium.font.family
                        font.pixelSize: AppTypography.labelMedium.font.pixelSize
                        font.bold: true
                        color: AppTheme.current.onSurface
                    }
                    Label {
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.foot.length > 1 ? root.foot[1].text : ""
                        font.family: AppTypography.labelMedium.font.family
                        font.pixelSize: AppTypography.labelMedium.font.pixelSize
                        font.bold: true
                        color: root.foot.length > 1 ? root.toneColor(root.foot[1].tone) : AppTheme.current.onSurface
                    }
                }
            }
        }
    }
}
