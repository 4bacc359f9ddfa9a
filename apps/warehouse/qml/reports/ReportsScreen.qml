pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The journal of operations: the header with the export, the summary chips, the period and type
// chips, the employee filter and the search, and the list shown ten entries at a time whose rows open
// into the operation's detail. The route may name one operation, which then opens at once.
Rectangle {
    id: root
    objectName: "reportsScreen"
    color: AppTheme.background

    // The route's query parameters "id" and "type", either of which may be missing.
    property var routeId: null
    property var routeType: null

    readonly property real windowWidth: Window.window ? Window.window.width : width
    readonly property bool narrow: windowWidth < AppTheme.mediumWidth
    readonly property real pad: narrow ? 16 : 24

    ReportsScreenController {
        id: reportsCtl
        objectName: "reportsScreenController"
        routeId: root.routeId
        routeType: root.routeType
    }

    ColumnLayout {
        id: top
        x: root.pad
        y: root.pad
        width: root.width - 2 * root.pad
        spacing: 12

        // Header: the title, its line and the export.
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: "Отчёты"
                    elide: Text.ElideRight
                    font: AppTypography.headlineMedium.font
                    color: AppTheme.current.onSurface
                }
                Label {
                    Layout.fillWidth: true
                    text: "Все действия на складе: кто, когда, что делал"
                    wrapMode: Text.Wrap
                    font: AppTypography.bodySmall.font
                    color: AppTheme.current.mutedText
                }
            }
            VXButton {
                objectName: "exportButton"
                Layout.alignment: Qt.AlignVCenter
                text: "Экспорт в CSV"
                icon: "download"
                variant: VXButtonVariant.Outlined
                action: () => reportsCtl.exportCsv()
            }
        }

        // Summary chips: the last summary while a new one loads, a thin bar before the first.
        ProgressBar {
            objectName: "summaryProgress"
            Layout.fillWidth: true
            visible: reportsCtl.summaryLoading
            indeterminate: true
        }
        ListView {
            id: summary
            objectName: "summaryChips"
            Layout.fillWidth: true
            Layout.preferredHeight: 76
            visible: reportsCtl.summaryChips.length > 0
            orientation: ListView.Horizontal
            spacing: 8
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: reportsCtl.summaryChips
            VXEdgeFade { parent: summary; z: 1; anchors.fill: parent; view: summary }
            delegate: Rectangle {
                id: chip
                required property var modelData
                readonly property color tint: modelData.color !== undefined ? modelData.color : AppTheme.primaryText
                objectName: "summaryChip"
                width: Math.max(96, chipColumn.implicitWidth + 24)
                height: summary.height
                radius: 12
                color: Qt.rgba(chip.tint.r, chip.tint.g, chip.tint.b, 0.08)
                border.width: 1
                border.color: Qt.rgba(chip.tint.r, chip.tint.g, chip.tint.b, 0.25)
                Column {
                    id: chipColumn
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Row {
                        spacing: 4
                        VXIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: chip.modelData.icon
                            size: 14
                            color: chip.tint
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: chip.modelData.label
                            font: AppTypography.labelSmall.font
                            color: AppTheme.current.mutedText
                        }
                    }
                    Label {
                        text: chip.modelData.count
                        font.family: AppTypography.headlineSmall.font.family
                        font.pixelSize: 20
                        font.bold: true
                        color: chip.tint
                    }
                    Label {
                        visible: chip.modelData.totalText.length > 0
                        text: chip.modelData.totalText
                        font: AppTypography.labelSmall.font
                        color: AppTheme.current.secondaryText
                    }
                }
            }
        }

        DashboardDateFilter {
            objectName: "reportsPeriod"
            Layout.fillWidth: true
            period: reportsCtl.period
            customLabel: "Период"
            singleRow: true
        }

        ListView {
            id: typeChips
            objectName: "typeChips"
            Layout.fillWidth: true
            Layout.preferredHeight: 36
            orientation: ListView.Horizontal
            spacing: 8
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: [
                { key: "all", label: "Все" },
                { key: "sale", label: "Продажи" },
                { key: "income", label: "Приход" },
                { key: "transfer", label: "Перемещ." },
                { key: "write_off", label: "Списание" },
                { key: "audit", label: "Ревизия" },
                { key: "expense", label: "Расходы сотр." }
            ]
            VXEdgeFade { parent: typeChips; z: 1; anchors.fill: parent; view: typeChips }
            delegate: ReportsChip {
                required property var modelData
                objectName: "typeChip_" + modelData.key
                text: modelData.label
                selected: reportsCtl.typeFilter === modelData.key
                onClicked: reportsCtl.selectType(modelData.key)
            }
        }

        // The employee filter and the search, side by side, equal widths.
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Item {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: search.implicitHeight
                ComboBox {
                    id: employees
                    objectName: "employeeFilter"
                    anchors.fill: parent
                    visible: reportsCtl.employeesShown
                    model: reportsCtl.employeeOptions
                    textRole: "label"
                    valueRole: "value"
                    // Read with `count`, so the choice is found again when the employee list reloads.
                    currentIndex: count > 0 ? Math.max(0, indexOfValue(reportsCtl.employeeFilter)) : -1
                    displayText: currentIndex < 0 ? "Все сотрудники" : currentText
                    onActivated: reportsCtl.selectEmployee(currentValue)
                }
            }
            TextField {
                id: search
                objectName: "searchField"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                placeholderText: "Поиск..."
                leftPadding: 38
                onTextEdited: reportsCtl.setSearch(text)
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
    }

    ListView {
        id: list
        objectName: "journalList"
        anchors.top: top.bottom
        anchors.topMargin: 12
        anchors.bottom: parent.bottom
        x: root.pad
        width: root.width - 2 * root.pad
        visible: !reportsCtl.listLoading && reportsCtl.filteredCount > 0
        clip: true
        spacing: 8
        bottomMargin: more.visible ? more.height + 2 * 8 + root.pad : root.pad
        boundsBehavior: Flickable.StopAtBounds
        model: reportsCtl.rowModel
        ScrollBar.vertical: ScrollBar {}

        delegate: VXCard {
            id: row
            required property string entryId
            required property string title
            required property string itemsText
            required property string subtitle
            required property string debtText
            required property string amountText
            required property color amountColor
            required property color color
            required property string icon
            required property bool opened

            objectName: "journalRow_" + entryId
            width: list.width
            padding: 12
            tapAction: () => reportsCtl.toggleRow(row.entryId)

            function showDetail() {
                if (row.opened)
                    detail.setSource("ReportsDetailArea.qml", { ctl: reportsCtl, accent: row.color })
                else
                    detail.source = ""
            }
            onOpenedChanged: showDetail()
            Component.onCompleted: showDetail()

            Column {
                spacing: 10
                RowLayout {
                    width: parent.width
                    spacing: 12
                    Rectangle {
                        Layout.alignment: Qt.AlignTop
                        implicitWidth: 40
                        implicitHeight: 40
                        radius: 10
                        color: Qt.rgba(row.color.r, row.color.g, row.color.b, 0.12)
                        VXIcon {
                            anchors.centerIn: parent
                            name: row.icon
                            size: 20
                            color: row.color
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Row {
                            id: titleLine
                            Layout.fillWidth: true
                            spacing: 6
                            Label {
                                width: Math.min(implicitWidth,
                                                Math.max(0, titleLine.width - itemsBadge.width - titleLine.spacing))
                                anchors.verticalCenter: parent.verticalCenter
                                text: row.title
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.family: AppTypography.labelLarge.font.family
                                font.pixelSize: AppTypography.labelLarge.font.pixelSize
                                font.weight: Font.DemiBold
                                color: AppTheme.current.onSurface
                            }
                            Rectangle {
                                id: itemsBadge
                                anchors.verticalCenter: parent.verticalCenter
                                width: badge.implicitWidth + 10
                                height: badge.implicitHeight + 4
                                radius: 6
                                color: Qt.rgba(row.color.r, row.color.g, row.color.b, 0.12)
                                Label {
                                    id: badge
                                    anchors.centerIn: parent
                                    text: row.itemsText
                                    font: AppTypography.labelSmall.font
                                    color: row.color
                                }
                            }
                        }
                        Label {
                            Layout.fillWidth: true
                            text: row.subtitle
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font: AppTypography.bodySmall.font
                            color: AppTheme.current.mutedText
                        }
                        Label {
                            objectName: "debtLine"
                            Layout.fillWidth: true
                            visible: row.debtText.length > 0
                            text: row.debtText
                            elide: Text.ElideRight
                            font: AppTypography.bodySmall.font
                            color: AppTheme.errorText
                        }
                    }
                    ColumnLayout {
                        Layout.alignment: Qt.AlignTop
                        spacing: 2
                        Label {
                            Layout.alignment: Qt.AlignRight
                            text: row.amountText
                            font.family: AppTypography.labelLarge.font.family
                            font.pixelSize: AppTypography.labelLarge.font.pixelSize
                            font.bold: true
                            color: row.amountColor
                        }
                        VXIcon {
                            Layout.alignment: Qt.AlignRight
                            name: row.opened ? "expand_less" : "expand_more"
                            size: 18
                            color: AppTheme.current.mutedText
                        }
                    }
                }
                Loader {
                    id: detail
                    width: parent.width
                    visible: row.opened
                }
            }
        }

        // "Ещё 10": below the last row, in the space the list's bottom margin keeps free.
        Button {
            id: more
            objectName: "moreButton"
            parent: list.contentItem
            visible: reportsCtl.moreText.length > 0
            x: (list.width - width) / 2
            y: list.originY + list.contentHeight + 8
            flat: true
            text: reportsCtl.moreText
            onClicked: reportsCtl.showMore()
        }
    }

    VXSpinner {
        objectName: "listSpinner"
        anchors.horizontalCenter: list.horizontalCenter
        y: list.y + 40
        visible: reportsCtl.listLoading
        implicitWidth: 32
        implicitHeight: 32
        strokeWidth: 3
        color: AppTheme.primary
    }

    Column {
        objectName: "emptyJournal"
        anchors.horizontalCenter: list.horizontalCenter
        y: list.y + 40
        visible: !reportsCtl.listLoading && reportsCtl.filteredCount === 0
        spacing: 8
        VXIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "inbox"
            size: 48
            color: AppTheme.current.mutedText
        }
        Label {
            text: "Нет операций за этот период"
            font: AppTypography.bodyMedium.font
            color: AppTheme.current.mutedText
        }
    }
}
