pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// With a held audit: header, progress, the four figures, the search-and-scan field, the line cards
// and the draft and completion buttons.
Item {
    id: pane
    objectName: "auditCountPane"

    required property AuditScreenController ctl
    readonly property bool compact: ctl.narrow
    readonly property int gap: compact ? 12 : 20

    component Figure: Rectangle {
        id: chip
        required property string value
        required property string label
        required property color tone
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: figureColumn.implicitHeight + 16
        radius: 10
        color: Qt.rgba(tone.r, tone.g, tone.b, 0.10)
        ColumnLayout {
            id: figureColumn
            anchors.centerIn: parent
            width: parent.width - 8
            spacing: 2
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: chip.value
                elide: Text.ElideRight
                font.family: AppTypography.bodyLarge.font.family
                font.pixelSize: AppTypography.bodyLarge.font.pixelSize
                font.weight: Font.Bold
                color: chip.tone
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: chip.label
                elide: Text.ElideRight
                font: AppTypography.labelSmall.font
                color: AppTheme.current.mutedText
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.margins: pane.gap
            Layout.bottomMargin: 8
            spacing: pane.compact ? 8 : 12

            RowLayout {
                spacing: 8
                ToolButton {
                    objectName: "backButton"
                    onClicked: pane.ctl.requestExit()
                    contentItem: VXIcon { name: "back"; size: 22; color: AppTheme.current.onSurface }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Label {
                        text: "Ревизия"
                        font: pane.compact ? AppTypography.headlineSmall.font : AppTypography.headlineMedium.font
                        color: AppTheme.current.onSurface
                    }
                    Label {
                        visible: text.length > 0
                        text: pane.ctl.warehouseName
                        font: AppTypography.bodySmall.font
                        color: AppTheme.current.mutedText
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Label {
                    objectName: "progressText"
                    Layout.fillWidth: true
                    text: pane.ctl.progressText
                    font: AppTypography.bodyMedium.font
                    color: AppTheme.current.onSurface
                }
                Label {
                    text: pane.ctl.percentText
                    font.family: AppTypography.bodyMedium.font.family
                    font.pixelSize: AppTypography.bodyMedium.font.pixelSize
                    font.weight: Font.Bold
                    color: AppTheme.primaryText
                }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 6
                radius: 3
                color: AppTheme.current.surfaceContainerHighest
                Rectangle {
                    width: parent.width * Math.max(0, Math.min(1, pane.ctl.progress))
                    height: parent.height
                    radius: 3
                    color: AppTheme.primary
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Figure { value: String(pane.ctl.matchCount); label: "Совпадает"; tone: AppTheme.successText }
                Figure { value: String(pane.ctl.surplusCount); label: "Излишек"; tone: AppTheme.infoText }
                Figure { value: String(pane.ctl.shortageCount); label: "Недостача"; tone: AppTheme.errorText }
                Figure { objectName: "lossesChip"; value: pane.ctl.lossesText; label: "Потери"; tone: AppTheme.errorText }
            }

            TextField {
                id: search
                objectName: "scanField"
                Layout.fillWidth: true
                placeholderText: "Поиск или сканирование штрихкода..."
                leftPadding: 40
                text: pane.ctl.searchText
                onTextEdited: pane.ctl.setSearchText(text)
                onAccepted: {
                    const code = text
                    if (code.length === 0)
                        return
                    // Cleared and ready for the next code at once; the list stays filtered by this one.
                    search.clear()
                    search.forceActiveFocus()
                    pane.ctl.submitScan(code)
                }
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

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: list
                objectName: "auditLines"
                anchors.fill: parent
                anchors.leftMargin: pane.gap
                anchors.rightMargin: pane.gap
                clip: true
                spacing: 8
                model: pane.ctl.lines
                bottomMargin: 8
                delegate: AuditItemCard {
                    width: list.width
                    ctl: pane.ctl
                }
            }
            Label {
                anchors.centerIn: parent
                visible: pane.ctl.lineCount === 0
                text: "Нет товаров"
                font: AppTypography.bodyMedium.font
                color: AppTheme.current.mutedText
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: actions.implicitHeight + 2 * (pane.compact ? 12 : 16)
            color: AppTheme.current.surface
            Rectangle { anchors.top: parent.top; width: parent.width; height: 1; color: AppTheme.current.dividerColor }
            RowLayout {
                id: actions
                anchors.fill: parent
                anchors.margins: pane.compact ? 12 : 16
                spacing: 10
                Button {
                    id: draftButton
                    objectName: "draftButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    font.capitalization: Font.MixedCase
                    onClicked: pane.ctl.saveDraft()
                    contentItem: RowLayout {
                        spacing: 6
                        Item { Layout.fillWidth: true }
                        VXIcon { name: "save"; size: 18; color: AppTheme.current.onSurface }
                        Label { text: "Черновик"; font: AppTypography.labelLarge.font; color: AppTheme.current.onSurface }
                        Item { Layout.fillWidth: true }
                    }
                    background: Rectangle {
                        implicitHeight: 48
                        radius: 12
                        color: draftButton.pressed ? AppTheme.current.surfaceContainerHighest : AppTheme.transparent
                        border.width: 1
                        border.color: AppTheme.current.outline
                    }
                }
                Button {
                    id: completeButton
                    objectName: "completeButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 2
                    enabled: !pane.ctl.busy
                    font.capitalization: Font.MixedCase
                    onClicked: pane.ctl.requestComplete()
                    contentItem: RowLayout {
                        spacing: 6
                        Item { Layout.fillWidth: true }
                        VXIcon { name: "check"; size: 18; color: AppTheme.onAccent }
                        Label { text: "Завершить ревизию"; font: AppTypography.labelLarge.font; color: AppTheme.onAccent }
                        Item { Layout.fillWidth: true }
                    }
                    background: Rectangle {
                        implicitHeight: 48
                        radius: 12
                        color: completeButton.pressed ? AppTheme.primaryPressed : AppTheme.primary
                        opacity: completeButton.enabled ? 1 : 0.6
                    }
                }
            }
        }
    }
}
