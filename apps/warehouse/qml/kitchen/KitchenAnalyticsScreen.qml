pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// "Аналитика кухни": the café's four headline figures, its best-selling items and its largest
// expenses, over all time. The refresh button and pulling the page down read the figures again; they
// change in place when the new ones arrive.
Rectangle {
    id: root
    objectName: "kitchenAnalyticsScreen"
    color: AppTheme.background

    // The figure grid and the two lists go wide from here.
    readonly property int wideFrom: 800
    readonly property bool wide: width >= wideFrom
    readonly property real pad: width < AppTheme.mediumWidth ? 16 : 24

    KitchenAnalyticsScreenController {
        id: ctl
        objectName: "kitchenAnalyticsController"
    }

    component MetricCard: VXCard {
        id: metric
        required property var modelData
        required property real cardWidth
        required property real ratio
        Layout.preferredWidth: cardWidth
        Layout.preferredHeight: cardWidth / ratio
        padding: 14
        ColumnLayout {
            anchors.fill: parent
            spacing: 6
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Label {
                    Layout.fillWidth: true
                    text: metric.modelData.title
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font: AppTypography.labelMedium.font
                    color: AppTheme.current.secondaryText
                }
                Rectangle {
                    Layout.alignment: Qt.AlignTop
                    Layout.preferredWidth: 34
                    Layout.preferredHeight: 34
                    radius: 10
                    color: Qt.rgba(metric.modelData.color.r, metric.modelData.color.g, metric.modelData.color.b, 0.14)
                    VXIcon {
                        anchors.centerIn: parent
                        name: metric.modelData.icon
                        size: 20
                        color: metric.modelData.color
                    }
                }
            }
            Item { Layout.fillHeight: true }
            Label {
                objectName: "metricValue"
                Layout.fillWidth: true
                Layout.preferredHeight: 34
                text: metric.modelData.value
                color: metric.modelData.color
                font.family: AppTypography.headlineSmall.font.family
                font.pixelSize: 26
                font.bold: true
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 12
                verticalAlignment: Text.AlignBottom
            }
        }
    }

    // A titled list of rows (title, subtitle, amount) with its text for no rows.
    component FigureList: VXCard {
        id: list
        required property string heading
        required property string icon
        required property color tone
        required property var rows
        required property string emptyText
        required property color amountColor
        padding: 16
        ColumnLayout {
            width: parent.width
            spacing: 12
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                VXIcon {
                    name: list.icon
                    size: 22
                    color: list.tone
                }
                Label {
                    Layout.fillWidth: true
                    text: list.heading
                    elide: Text.ElideRight
                    font: AppTypography.labelLarge.font
                    color: AppTheme.current.onSurface
                }
            }
            Label {
                objectName: "emptyText"
                Layout.fillWidth: true
                Layout.topMargin: 8
                Layout.bottomMargin: 8
                visible: list.rows.length === 0
                text: list.emptyText
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                font: AppTypography.bodyMedium.font
                color: AppTheme.current.mutedText
            }
            Repeater {
                model: list.rows
                RowLayout {
                    id: row
                    required property var modelData
                    objectName: "figureRow"
                    Layout.fillWidth: true
                    spacing: 12
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            Layout.fillWidth: true
                            text: row.modelData.title
                            elide: Text.ElideRight
                            font.family: AppTypography.bodyMedium.font.family
                            font.pixelSize: AppTypography.bodyMedium.font.pixelSize
                            font.bold: true
                            color: AppTheme.current.onSurface
                        }
                        Label {
                            Layout.fillWidth: true
                            text: row.modelData.subtitle
                            elide: Text.ElideRight
                            font: AppTypography.bodySmall.font
                            color: AppTheme.current.mutedText
                        }
                    }
                    Label {
                        text: row.modelData.amount
                        font.family: AppTypography.bodyMedium.font.family
                        font.pixelSize: AppTypography.bodyMedium.font.pixelSize
                        font.bold: true
                        color: list.amountColor
                    }
                }
            }
        }
    }

    VXSpinner {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        width: 36
        height: 36
        strokeWidth: 3
        color: AppTheme.primary
        visible: ctl.loading
    }

    Flickable {
        id: flick
        objectName: "analyticsPage"
        anchors.fill: parent
        visible: !ctl.loading
        clip: true
        contentWidth: width
        contentHeight: content.implicitHeight + 2 * root.pad
        boundsBehavior: Flickable.DragOverBounds
        readonly property real pullDistance: 72
        onDragEnded: if (contentY < -pullDistance) ctl.loadAnalytics()
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            x: root.pad
            y: root.pad
            width: flick.width - 2 * root.pad
            spacing: 16

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    Label {
                        Layout.fillWidth: true
                        text: "Аналитика кухни"
                        wrapMode: Text.WordWrap
                        font: AppTypography.headlineMedium.font
                        color: AppTheme.current.onSurface
                    }
                    Label {
                        Layout.fillWidth: true
                        text: "Финансовые показатели заведения и структура расходов"
                        wrapMode: Text.WordWrap
                        font: AppTypography.bodyMedium.font
                        color: AppTheme.current.secondaryText
                    }
                }
                ToolButton {
                    objectName: "refreshButton"
                    Layout.alignment: Qt.AlignTop
                    ToolTip.text: "Обновить"
                    ToolTip.visible: hovered
                    contentItem: VXIcon {
                        name: "refresh"
                        size: 24
                        color: AppTheme.current.onSurface
                    }
                    onClicked: ctl.loadAnalytics()
                }
            }

            GridLayout {
                id: grid
                objectName: "metricGrid"
                Layout.fillWidth: true
                columns: root.wide ? 4 : 2
                columnSpacing: 12
                rowSpacing: 12
                readonly property real cardWidth: (content.width - (columns - 1) * columnSpacing) / columns
                Repeater {
                    model: ctl.cards
                    MetricCard {
                        cardWidth: grid.cardWidth
                        ratio: root.wide ? 1.6 : 1.3
                    }
                }
            }

            GridLayout {
                Layout.fillWidth: true
                columns: root.wide ? 2 : 1
                columnSpacing: 16
                rowSpacing: 16
                FigureList {
                    objectName: "topDishesCard"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    heading: "Популярные блюда"
                    icon: "restaurant_menu"
                    tone: AppTheme.indigo
                    rows: ctl.topItems
                    emptyText: "Нет проданных блюд за этот период"
                    amountColor: AppTheme.current.onSurface
                }
                FigureList {
                    objectName: "expensesCard"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    heading: "Расходы заведения"
                    icon: "wallet"
                    tone: AppTheme.error
                    rows: ctl.expenseRows
                    emptyText: "Нет операционных расходов за этот период"
                    amountColor: AppTheme.errorText
                }
            }
        }
    }
}
