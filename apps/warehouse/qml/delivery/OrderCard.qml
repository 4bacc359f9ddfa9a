pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// One marketplace order: status chip, transport and number; customer, address, payment and note;
// the goods (lines on an active card, one line in the history); the goods total; the action.
Rectangle {
    id: root

    required property var order

    signal stepRequested(string status)

    readonly property var chip: order.chip
    readonly property var action: order.action
    readonly property color ink: AppTheme.current.onSurface
    readonly property color muted: AppTheme.current.mutedText
    readonly property color amber: AppTheme.warning
    readonly property color indigo: AppTheme.primary

    implicitHeight: body.implicitHeight + 28
    radius: 16
    color: AppTheme.current.cardColor
    border.color: AppTheme.current.cardBorderColor
    border.width: 1

    // A tinted chip: icon and label in its colour.
    component Chip: Rectangle {
        id: chipItem
        property string label
        property string icon
        property color tone
        implicitWidth: chipRow.implicitWidth + 16
        implicitHeight: 26
        radius: 8
        color: Qt.rgba(chipItem.tone.r, chipItem.tone.g, chipItem.tone.b, 0.12)
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 4
            VXIcon { anchors.verticalCenter: parent.verticalCenter; name: chipItem.icon; color: chipItem.tone; size: 14 }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: chipItem.label
                font.family: AppTypography.labelSmall.font.family
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: chipItem.tone
            }
        }
    }

    // An icon and one line of text, with an optional smaller text at the right.
    component InfoRow: RowLayout {
        id: info
        property string icon
        property string text
        property string trailing
        property color iconColor: Qt.rgba(AppTheme.current.onSurface.r, AppTheme.current.onSurface.g, AppTheme.current.onSurface.b, 0.5)
        spacing: 8
        VXIcon { name: info.icon; color: info.iconColor; size: 18 }
        Label {
            Layout.fillWidth: true
            text: info.text
            elide: Text.ElideRight
            maximumLineCount: 1
            font: AppTypography.bodyMedium.font
            color: AppTheme.current.onSurface
        }
        Label {
            visible: info.trailing !== ""
            text: info.trailing
            font: AppTypography.bodySmall.font
            color: AppTheme.current.mutedText
        }
    }

    ColumnLayout {
        id: body
        x: 14
        y: 14
        width: root.width - 28
        spacing: 10

        RowLayout {
            spacing: 6
            Layout.fillWidth: true
            Flow {
                Layout.fillWidth: true
                spacing: 6
                Chip { objectName: "statusChip"; label: root.chip.label; icon: root.chip.icon; tone: root.chip.color }
                Chip {
                    objectName: "requestedTransport"
                    visible: root.order.requested !== undefined
                    label: root.order.requested ? root.order.requested.label : ""
                    icon: root.order.requested ? root.order.requested.icon : ""
                    tone: root.order.requested ? root.order.requested.color : root.muted
                }
                VXIcon {
                    visible: root.order.approved !== undefined
                    name: "arrow_forward"
                    color: root.muted
                    size: 16
                }
                Chip {
                    objectName: "approvedTransport"
                    visible: root.order.approved !== undefined
                    label: root.order.approved ? root.order.approved.label : ""
                    icon: root.order.approved ? root.order.approved.icon : ""
                    tone: root.order.approved ? root.order.approved.color : root.muted
                }
            }
            Label {
                Layout.alignment: Qt.AlignTop
                text: root.order.number
                font: AppTypography.labelLarge.font
                color: root.muted
            }
        }

        InfoRow { Layout.fillWidth: true; icon: "person"; text: root.order.customer; trailing: root.order.phone }
        InfoRow { Layout.fillWidth: true; icon: "place"; text: root.order.address }
        InfoRow {
            Layout.fillWidth: true
            visible: root.order.payment !== undefined
            icon: root.order.payment ? root.order.payment.icon : ""
            text: root.order.payment ? root.order.payment.label : ""
            iconColor: root.order.payment ? root.order.payment.color : root.muted
        }

        Rectangle {
            objectName: "customerNote"
            visible: root.order.note !== ""
            Layout.fillWidth: true
            implicitHeight: noteRow.implicitHeight + 16
            radius: 10
            color: Qt.rgba(root.amber.r, root.amber.g, root.amber.b, 0.12)
            RowLayout {
                id: noteRow
                x: 10
                y: 8
                width: parent.width - 20
                spacing: 8
                VXIcon { Layout.alignment: Qt.AlignTop; name: "note"; color: root.amber; size: 16 }
                Label {
                    Layout.fillWidth: true
                    text: root.order.note
                    wrapMode: Text.Wrap
                    font: AppTypography.bodySmall.font
                    color: root.ink
                }
            }
        }

        Rectangle {
            objectName: "goodsBox"
            visible: root.order.goodsTitle !== ""
            Layout.fillWidth: true
            implicitHeight: goods.implicitHeight + 20
            radius: 10
            color: Qt.rgba(root.ink.r, root.ink.g, root.ink.b, 0.04)
            ColumnLayout {
                id: goods
                x: 10
                y: 10
                width: parent.width - 20
                spacing: 8
                Label {
                    text: root.order.goodsTitle
                    font.family: AppTypography.labelSmall.font.family
                    font.pixelSize: 11
                    font.weight: Font.Bold
                    font.letterSpacing: 0.6
                    color: root.muted
                }
                Repeater {
                    model: root.order.goods
                    delegate: RowLayout {
                        id: line
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 8
                        VXIcon { Layout.alignment: Qt.AlignTop; name: "checkbox"; color: root.muted; size: 18 }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                text: line.modelData.name
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                font: AppTypography.bodyMedium.font
                                color: root.ink
                            }
                            Label {
                                Layout.fillWidth: true
                                visible: line.modelData.modifiers !== ""
                                text: line.modelData.modifiers
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                font.family: AppTypography.bodySmall.font.family
                                font.pixelSize: AppTypography.bodySmall.font.pixelSize
                                font.italic: true
                                color: root.indigo
                            }
                        }
                        Label {
                            Layout.alignment: Qt.AlignTop
                            text: line.modelData.quantity
                            font: AppTypography.labelLarge.font
                            color: root.ink
                        }
                        Label {
                            Layout.alignment: Qt.AlignTop
                            Layout.minimumWidth: 56
                            horizontalAlignment: Text.AlignRight
                            text: line.modelData.total
                            font: AppTypography.bodyMedium.font
                            color: root.muted
                        }
                    }
                }
            }
        }

        Label {
            objectName: "goodsSummary"
            visible: root.order.goodsSummary !== ""
            text: root.order.goodsSummary
            font: AppTypography.bodySmall.font
            color: root.muted
        }

        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: "Сумма товаров"
                font: AppTypography.bodyMedium.font
                color: root.muted
            }
            Label {
                objectName: "goodsTotal"
                text: root.order.total
                font.family: AppTypography.headlineSmall.font.family
                font.pixelSize: 20
                font.weight: Font.Bold
                color: root.ink
            }
        }

        AbstractButton {
            id: stepButton
            objectName: "stepButton"
            visible: root.action !== undefined && root.action.nextStatus !== ""
            Layout.fillWidth: true
            implicitHeight: 44
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            onClicked: root.stepRequested(root.action.nextStatus)
            background: Rectangle {
                radius: 12
                color: root.action ? root.action.color : AppTheme.transparent
                Rectangle {
                    anchors.fill: parent
                    radius: parent.radius
                    color: AppTheme.onAccent
                    opacity: stepButton.pressed ? 0.18 : stepButton.hovered ? 0.08 : 0
                }
            }
            contentItem: Item {
                Row {
                    anchors.centerIn: parent
                    spacing: 8
                    VXIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: root.action ? root.action.icon : ""
                        color: AppTheme.onAccent
                        size: 18
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.action ? root.action.label : ""
                        font: AppTypography.labelLarge.font
                        color: AppTheme.onAccent
                    }
                }
            }
        }

        Rectangle {
            objectName: "actionNote"
            visible: root.action !== undefined && root.action.nextStatus === ""
            Layout.fillWidth: true
            implicitHeight: 40
            radius: 12
            color: root.action ? Qt.rgba(root.action.color.r, root.action.color.g, root.action.color.b, 0.12) : AppTheme.transparent
            Row {
                anchors.centerIn: parent
                spacing: 8
                VXIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: root.action ? root.action.icon : ""
                    color: root.action ? root.action.color : root.muted
                    size: 18
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.action ? root.action.label : ""
                    font: AppTypography.labelLarge.font
                    color: root.action ? root.action.color : root.muted
                }
            }
        }
    }
}
