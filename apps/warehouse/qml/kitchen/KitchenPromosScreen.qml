pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// "Акции & Промокоды": the café's offers as cards (discount badge, title, code, conditions, switch,
// delete) and a button to create one. The list lasts while the screen is shown.
Rectangle {
    id: root
    objectName: "kitchenPromosScreen"
    color: AppTheme.background

    // The wider margin from here.
    readonly property int wideFrom: 800
    readonly property real pad: width >= wideFrom ? 24 : 16

    KitchenPromosScreenController {
        id: ctl
        objectName: "kitchenPromosController"
    }

    component PromoCard: Rectangle {
        id: card
        required property var modelData
        required property int index
        readonly property bool active: modelData.isActive
        readonly property color accent: active ? AppTheme.indigo : AppTheme.current.mutedText
        signal switched(bool on)
        signal deleteRequested()
        objectName: "promoCard"
        Layout.fillWidth: true
        implicitHeight: row.implicitHeight + 28
        radius: 16
        color: AppTheme.current.cardColor
        border.width: active ? 2 : 1
        border.color: active ? AppTheme.indigo : AppTheme.current.cardBorderColor

        RowLayout {
            id: row
            anchors.fill: parent
            anchors.margins: 14
            spacing: 14
            Rectangle {
                objectName: "promoBadge"
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: 64
                Layout.preferredHeight: 64
                radius: 14
                color: Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.12)
                border.width: card.active ? 1.5 : 1
                border.color: Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.5)
                Label {
                    anchors.fill: parent
                    anchors.margins: 4
                    text: card.modelData.badge
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 10
                    font.family: AppTypography.headlineSmall.font.family
                    font.pixelSize: 18
                    font.bold: true
                    color: card.accent
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    Label {
                        objectName: "promoTitle"
                        width: Math.min(implicitWidth, parent.width)
                        text: card.modelData.title
                        elide: Text.ElideRight
                        font.family: AppTypography.bodyLarge.font.family
                        font.pixelSize: AppTypography.bodyLarge.font.pixelSize
                        font.bold: true
                        color: AppTheme.current.onSurface
                    }
                    Rectangle {
                        objectName: "promoCode"
                        width: codeText.implicitWidth + 12
                        height: codeText.implicitHeight + 4
                        radius: 6
                        color: AppTheme.current.surfaceContainerHighest
                        Label {
                            id: codeText
                            anchors.centerIn: parent
                            text: card.modelData.code
                            font.family: "monospace"
                            font.pixelSize: 12
                            color: AppTheme.current.secondaryText
                        }
                    }
                }
                Label {
                    Layout.fillWidth: true
                    text: card.modelData.description
                    visible: text.length > 0
                    wrapMode: Text.WordWrap
                    font: AppTypography.bodySmall.font
                    color: AppTheme.current.secondaryText
                }
            }
            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                spacing: 0
                Switch {
                    objectName: "promoSwitch"
                    checked: card.active
                    onToggled: card.switched(checked)
                }
                ToolButton {
                    objectName: "deletePromoButton"
                    Layout.alignment: Qt.AlignHCenter
                    ToolTip.text: "Удалить"
                    ToolTip.visible: hovered
                    contentItem: VXIcon {
                        name: "delete"
                        size: 22
                        color: AppTheme.errorText
                    }
                    onClicked: card.deleteRequested()
                }
            }
        }
    }

    Flickable {
        id: flick
        objectName: "promosPage"
        anchors.fill: parent
        clip: true
        contentWidth: width
        // Room under the last card for the floating button.
        contentHeight: content.implicitHeight + 2 * root.pad + 72
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            x: root.pad
            y: root.pad
            width: flick.width - 2 * root.pad
            spacing: 12

            ColumnLayout {
                Layout.fillWidth: true
                Layout.bottomMargin: 4
                spacing: 4
                Label {
                    Layout.fillWidth: true
                    text: "Акции & Промокоды"
                    wrapMode: Text.WordWrap
                    font: AppTypography.headlineMedium.font
                    color: AppTheme.current.onSurface
                }
                Label {
                    Layout.fillWidth: true
                    text: "Управление специальными предложениями, скидками и промокодами для гостей"
                    wrapMode: Text.WordWrap
                    font: AppTypography.bodyMedium.font
                    color: AppTheme.current.secondaryText
                }
            }

            Repeater {
                model: ctl.promos
                PromoCard {
                    id: promoCard
                    onSwitched: on => ctl.setActive(promoCard.index, on)
                    onDeleteRequested: deleteDialog.ask(promoCard.index)
                }
            }
        }
    }

    KitchenAddButton {
        objectName: "addPromoFab"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: root.pad
        anchors.bottomMargin: root.pad
        text: "Создать промокод"
        onClicked: addDialog.open()
    }

    KitchenPromosAddDialog {
        id: addDialog
        ctl: ctl
    }

    KitchenDeleteDialog {
        id: deleteDialog
        objectName: "deletePromoDialog"
        title: "Удалить промокод"
        question: "Вы уверены, что хотите удалить этот промокод?"
        onConfirmed: position => ctl.deletePromo(position)
    }
}
