pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem
import Velkaro.App

// "Товары" or "Услуги": the period's revenue of product lines (with their profit) or of service lines;
// a tap on the header unfolds every row of the card.
VXCard {
    id: root

    required property DashboardScreenController ctl
    // true: the services card.
    required property bool services

    readonly property var info: services ? ctl.services : ctl.goods
    readonly property color accent: services ? AppTheme.servicesAccent : AppTheme.goodsAccent
    readonly property bool ready: ctl.goodsStatus === DashboardScreenController.Ready

    objectName: services ? "servicesCard" : "goodsCard"

    Column {
        spacing: 12

        VXSpinner {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.ctl.goodsStatus === DashboardScreenController.Loading
            implicitWidth: 28
            implicitHeight: 28
            strokeWidth: 3
            color: root.accent
        }
        Label {
            width: parent.width
            visible: root.ctl.goodsStatus === DashboardScreenController.Failed
            text: (root.services ? "Ошибка загрузки услуг: " : "Ошибка загрузки товаров: ") + root.ctl.goodsError
            wrapMode: Text.Wrap
            font: AppTypography.bodyMedium.font
            color: AppTheme.errorText
        }

        Row {
            objectName: "cardHeader"
            width: parent.width
            spacing: 12
            visible: root.ready
            // Only a card with rows opens.
            TapHandler {
                enabled: root.info.canExpand ?? false
                onTapped: root.services ? root.ctl.toggleServices() : root.ctl.toggleGoods()
            }
            Rectangle {
                width: 40
                height: 40
                radius: 10
                gradient: Gradient {
                    GradientStop { position: 0; color: root.accent }
                    GradientStop { position: 1; color: Qt.darker(root.accent, 1.25) }
                }
                VXIcon {
                    anchors.centerIn: parent
                    name: root.services ? "design_services" : "shopping_bag"
                    size: 22
                    color: AppTheme.onAccent
                }
            }
            Column {
                width: parent.width - 40 - figures.width - arrow.width - 3 * parent.spacing
                anchors.verticalCenter: parent.verticalCenter
                Label {
                    width: parent.width
                    text: root.services ? "Услуги" : "Товары"
                    elide: Text.ElideRight
                    font: AppTypography.labelLarge.font
                    color: AppTheme.current.onSurface
                }
                Label {
                    width: parent.width
                    text: root.services ? "Доход от оказанных услуг" : "Выручка от товаров"
                    elide: Text.ElideRight
                    font: AppTypography.bodySmall.font
                    color: AppTheme.current.mutedText
                }
            }
            Column {
                id: figures
                anchors.verticalCenter: parent.verticalCenter
                Label {
                    objectName: "cardTotal"
                    anchors.right: parent.right
                    text: root.info.totalText ?? ""
                    font.family: AppTypography.labelLarge.font.family
                    font.pixelSize: 18
                    font.bold: true
                    color: root.accent
                }
                Label {
                    objectName: "goodsProfit"
                    anchors.right: parent.right
                    visible: !root.services
                    text: root.info.profitText ?? ""
                    font: AppTypography.bodySmall.font
                    color: root.info.profitColor ?? AppTheme.successText
                    opacity: 0.7
                }
            }
            VXIcon {
                id: arrow
                anchors.verticalCenter: parent.verticalCenter
                visible: root.info.canExpand ?? false
                width: visible ? 20 : 0
                name: "expand_more"
                size: 20
                color: AppTheme.current.mutedText
                rotation: root.info.expanded ? 180 : 0
                Behavior on rotation { NumberAnimation { duration: 200 } }
            }
        }

        Column {
            width: parent.width
            visible: root.ready && (root.info.expanded ?? false)
            opacity: visible ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 250 } }

            Rectangle {
                width: parent.width
                height: 1
                color: AppTheme.current.outline
            }
            // Every row of the period: delegates are made only while the card is open, and a new list
            // updates them in place.
            Repeater {
                model: root.ready && (root.info.expanded ?? false)
                       ? (root.services ? root.ctl.servicesRows : root.ctl.goodsRows) : null
                delegate: Column {
                    id: line
                    required property int index
                    required property string name
                    required property string qtyText
                    required property string whenText
                    required property string totalText
                    required property string costText
                    required property string executor
                    required property bool tinted
                    objectName: "goodsRow"
                    width: parent.width

                    Rectangle {
                        width: parent.width
                        height: 1
                        visible: line.index > 0
                        color: AppTheme.current.outline
                        opacity: 0.5
                    }
                    Row {
                        width: parent.width
                        height: 48
                        spacing: 10
                        DashRankBadge {
                            anchors.verticalCenter: parent.verticalCenter
                            place: line.index + 1
                            tinted: line.tinted
                            accent: root.accent
                        }
                        Column {
                            width: parent.width - 24 - amounts.width - 2 * parent.spacing
                            anchors.verticalCenter: parent.verticalCenter
                            Label {
                                width: parent.width
                                text: line.name
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font: AppTypography.bodyMedium.font
                                color: AppTheme.current.onSurface
                            }
                            Row {
                                width: parent.width
                                spacing: 4
                                Label {
                                    id: qty
                                    text: line.qtyText
                                    font: AppTypography.bodySmall.font
                                    color: AppTheme.current.mutedText
                                }
                                VXIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: root.services && line.executor !== ""
                                    name: "person"
                                    size: 12
                                    color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.7)
                                }
                                Label {
                                    // The executor gives way first when the line is short.
                                    width: Math.min(implicitWidth,
                                                    Math.max(0, parent.width - qty.implicitWidth - when.implicitWidth - 24))
                                    visible: root.services && line.executor !== ""
                                    text: line.executor
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    font: AppTypography.bodySmall.font
                                    color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.7)
                                }
                                Label {
                                    id: when
                                    visible: line.whenText !== ""
                                    text: "· " + line.whenText
                                    font: AppTypography.bodySmall.font
                                    color: AppTheme.current.mutedText
                                    opacity: 0.7
                                }
                            }
                        }
                        Column {
                            id: amounts
                            anchors.verticalCenter: parent.verticalCenter
                            Label {
                                anchors.right: parent.right
                                text: line.totalText
                                font.family: AppTypography.bodyMedium.font.family
                                font.pixelSize: AppTypography.bodyMedium.font.pixelSize
                                font.weight: Font.DemiBold
                                color: root.accent
                            }
                            Label {
                                anchors.right: parent.right
                                visible: !root.services
                                text: line.costText
                                font: AppTypography.labelSmall.font
                                color: AppTheme.current.mutedText
                            }
                        }
                    }
                }
            }
        }
    }
}
