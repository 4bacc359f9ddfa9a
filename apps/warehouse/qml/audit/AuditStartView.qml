import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// Without a held audit: a new count of the current warehouse, or the most recent open one continued.
Item {
    id: view
    objectName: "auditStartView"

    required property AuditScreenController ctl
    readonly property bool compact: ctl.narrow

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + (view.compact ? 32 : 48)
        clip: true

        ColumnLayout {
            id: column
            x: view.compact ? 16 : 24
            y: view.compact ? 16 : 24
            width: parent.width - 2 * x
            spacing: view.compact ? 12 : 16

            Label {
                text: "Ревизия"
                font: view.compact ? AppTypography.headlineSmall.font : AppTypography.headlineMedium.font
                color: AppTheme.current.onSurface
            }
            Label {
                text: "Инвентаризация и сверка остатков"
                font: AppTypography.bodyMedium.font
                color: AppTheme.current.mutedText
            }

            ColumnLayout {
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: 400
                Layout.fillWidth: true
                Layout.topMargin: view.compact ? 8 : 24
                spacing: view.compact ? 12 : 16

                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: view.compact ? 80 : 96
                    implicitHeight: implicitWidth
                    radius: implicitWidth / 2
                    color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12)
                    VXIcon {
                        anchors.centerIn: parent
                        name: "checklist"
                        size: view.compact ? 40 : 48
                        color: AppTheme.primaryText
                    }
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: "Пересчёт всех товаров\nна текущем складе"
                    wrapMode: Text.Wrap
                    font.family: AppTypography.bodyLarge.font.family
                    font.pixelSize: AppTypography.bodyLarge.font.pixelSize
                    font.weight: Font.DemiBold
                    color: AppTheme.current.onSurface
                }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: info.implicitHeight + 24
                    radius: 12
                    color: Qt.rgba(AppTheme.info.r, AppTheme.info.g, AppTheme.info.b, 0.10)
                    border.color: Qt.rgba(AppTheme.info.r, AppTheme.info.g, AppTheme.info.b, 0.35)
                    RowLayout {
                        id: info
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 10
                        VXIcon {
                            Layout.alignment: Qt.AlignTop
                            name: "info"
                            size: 20
                            color: AppTheme.infoText
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            Label {
                                Layout.fillWidth: true
                                text: "Как работает учет остатков:"
                                wrapMode: Text.Wrap
                                font.family: AppTypography.bodyMedium.font.family
                                font.pixelSize: AppTypography.bodyMedium.font.pixelSize
                                font.weight: Font.Bold
                                color: AppTheme.infoText
                            }
                            Label {
                                Layout.fillWidth: true
                                text: "Остатки изменятся только после нажатия кнопки «Завершить ревизию». Во время подсчета можно продолжать продажи и приходы — система автоматически скорректирует расхождения."
                                wrapMode: Text.Wrap
                                font: AppTypography.bodySmall.font
                                color: AppTheme.current.onSurface
                            }
                        }
                    }
                }

                Button {
                    id: startButton
                    objectName: "startButton"
                    Layout.fillWidth: true
                    enabled: !view.ctl.busy
                    font.capitalization: Font.MixedCase
                    onClicked: view.ctl.startAudit()
                    contentItem: RowLayout {
                        spacing: 8
                        Item { Layout.fillWidth: true }
                        VXIcon { name: "play"; size: 20; color: AppTheme.onAccent }
                        Label {
                            text: "Начать новую ревизию"
                            font: AppTypography.labelLarge.font
                            color: AppTheme.onAccent
                        }
                        Item { Layout.fillWidth: true }
                    }
                    background: Rectangle {
                        implicitHeight: 52
                        radius: 12
                        color: startButton.pressed ? AppTheme.primaryPressed : AppTheme.primary
                        opacity: startButton.enabled ? 1 : 0.6
                    }
                }

                Button {
                    id: resumeButton
                    objectName: "resumeButton"
                    Layout.fillWidth: true
                    visible: view.ctl.resumeVisible
                    font.capitalization: Font.MixedCase
                    onClicked: view.ctl.resume()
                    // A plain row, not a layout: the label's limit reads the button's width, and a
                    // layout here would feed that width back into itself (a polish loop).
                    contentItem: Item {
                        implicitHeight: children[0].implicitHeight
                        Row {
                            anchors.centerIn: parent
                            spacing: 8
                            VXIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "history"
                                size: 20
                                color: AppTheme.warningText
                            }
                            Label {
                                objectName: "resumeLabel"
                                anchors.verticalCenter: parent.verticalCenter
                                // Its whole text, down to what the button leaves beside the icon.
                                width: Math.min(implicitWidth, Math.max(0, resumeButton.availableWidth - 28))
                                text: view.ctl.resumeText
                                font: AppTypography.labelLarge.font
                                color: AppTheme.warningText
                                elide: Text.ElideRight
                            }
                        }
                    }
                    background: Rectangle {
                        implicitHeight: 52
                        radius: 12
                        color: resumeButton.pressed
                               ? Qt.rgba(AppTheme.warning.r, AppTheme.warning.g, AppTheme.warning.b, 0.12)
                               : AppTheme.transparent
                        border.width: 1.5
                        border.color: AppTheme.warning
                    }
                }

                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: "Можно пропустить отдельные позиции —\nнепроверенные товары не изменятся"
                    wrapMode: Text.Wrap
                    font: AppTypography.bodySmall.font
                    color: AppTheme.current.mutedText
                }
            }
        }
    }
}
