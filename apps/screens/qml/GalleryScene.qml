import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// Every shared component in one view, for screenshots in light and dark, wide and narrow.
Rectangle {
    id: root
    objectName: "galleryScene"
    color: AppTheme.background

    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.accent: AppTheme.primary
    Material.primary: AppTheme.primary
    Material.background: AppTheme.background
    Material.foreground: AppTheme.foreground

    readonly property bool wide: width >= 900
    readonly property color onSurface: AppTheme.current.onSurface
    property int taps: 0

    component SectionTitle: Label {
        font: AppTypography.labelMedium.font
        color: AppTheme.current.mutedText
        Layout.topMargin: 8
    }

    Flickable {
        anchors.fill: parent
        contentHeight: columns.implicitHeight + 48
        clip: true

        GridLayout {
            id: columns
            x: 24
            y: 24
            width: parent.width - 48
            columns: root.width >= 1200 ? 3 : root.wide ? 2 : 1
            columnSpacing: 24
            rowSpacing: 16

            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                spacing: 12

                Label {
                    text: "Velkaro Склад"
                    font: AppTypography.displaySmall.font
                    color: root.onSurface
                }

                SectionTitle { text: "ТЕКСТ" }
                VXCard {
                    Layout.fillWidth: true
                    ColumnLayout {
                        spacing: 2
                        Repeater {
                            model: ["displaySmall", "headlineMedium", "headlineSmall", "bodyLarge", "bodyMedium",
                                    "bodySmall", "labelLarge", "labelMedium", "labelSmall"]
                            delegate: Label {
                                id: sample
                                required property string modelData
                                text: sample.modelData + " — Остатки на складе 1 250"
                                font: AppTypography[sample.modelData].font
                                lineHeight: AppTypography[sample.modelData].height
                                color: root.onSurface
                                elide: Text.ElideRight
                                Layout.fillWidth: true
                            }
                        }
                    }
                }

                SectionTitle { text: "КНОПКИ" }
                Flow {
                    Layout.fillWidth: true
                    spacing: 12
                    VXButton { text: "Сохранить"; action: () => root.taps++ }
                    VXButton { text: "С иконкой"; icon: "download"; action: () => root.taps++ }
                    VXButton { text: "Отмена"; variant: VXButtonVariant.Outlined; action: () => root.taps++ }
                    VXButton { text: "Пропустить"; variant: VXButtonVariant.Text; action: () => root.taps++ }
                    VXButton { text: "Загрузка"; icon: "download"; loading: true; action: () => root.taps++ }
                    VXButton { text: "Недоступно" }
                    VXButton { text: "Недоступно"; variant: VXButtonVariant.Outlined }
                }
                VXButton {
                    text: "Во всю ширину"
                    fullWidth: true
                    action: () => root.taps++
                }
            }

            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                spacing: 12

                SectionTitle { text: "КАРТОЧКИ" }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    VXCard {
                        Layout.fillWidth: true
                        ColumnLayout {
                            spacing: 4
                            Label { text: "Товары"; font: AppTypography.labelMedium.font; color: AppTheme.current.mutedText }
                            Label { text: "1 284"; font: AppTypography.headlineMedium.font; color: root.onSurface }
                        }
                    }
                    VXCard {
                        Layout.fillWidth: true
                        tapAction: () => root.taps++
                        ColumnLayout {
                            spacing: 4
                            Label { text: "Нажмите"; font: AppTypography.labelMedium.font; color: AppTheme.current.mutedText }
                            Label { text: "Нажатий: " + root.taps; font: AppTypography.headlineMedium.font; color: root.onSurface }
                        }
                    }
                }

                SectionTitle { text: "СООБЩЕНИЯ" }
                SnackBarView {
                    Layout.fillWidth: true
                    message: "Ошибка при экспорте: нет доступа к папке"
                    icon: "error_outline"
                    color: Qt.rgba(0.937, 0.267, 0.267, 0.95)
                }
                SnackBarView {
                    Layout.fillWidth: true
                    message: "Файл успешно сохранён:\n/home/user/Документы/Сотрудники_11_3_2026.csv"
                    icon: "check_circle"
                    color: Qt.rgba(0.063, 0.725, 0.506, 0.95)
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 12
                    VXButton {
                        text: "Показать ошибку"
                        variant: VXButtonVariant.Outlined
                        action: () => SnackBarService.showError("Не удалось сохранить товар")
                    }
                    VXButton {
                        text: "Показать сообщение"
                        variant: VXButtonVariant.Outlined
                        action: () => SnackBarService.showInfo("Товар сохранён")
                    }
                }

                SectionTitle { text: "ИЗОБРАЖЕНИЯ" }
                Row {
                    spacing: 12
                    CachedImageWidget { width: 96; height: 96; cornerRadius: 12; imageUrl: "" }
                    CachedImageWidget { width: 40; height: 40; cornerRadius: 8; imageUrl: "" }
                    CachedImageWidget { width: 96; height: 96; cornerRadius: 12; imageUrl: "http://10.255.255.1/photo.jpg" }
                    CachedImageWidget {
                        width: 96
                        height: 96
                        cornerRadius: 12
                        imageUrl: "file:///etc/hostname"
                        errorView: Component {
                            Rectangle {
                                radius: 12
                                color: Qt.rgba(AppTheme.error.r, AppTheme.error.g, AppTheme.error.b, 0.12)
                                Label {
                                    anchors.centerIn: parent
                                    text: "Нет фото"
                                    font: AppTypography.labelSmall.font
                                    color: AppTheme.error
                                }
                            }
                        }
                    }
                }
            }

            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                spacing: 12

                SectionTitle { text: "ПЕРИОД" }
                VXCard {
                    Layout.fillWidth: true
                    Layout.maximumWidth: 360
                    padding: 20
                    CompactDateRangePanel {
                        controller: CompactDateRangeController {}
                        onApplyRequested: dateDialog.show(controller.start, controller.end)
                    }
                }
            }
        }
    }

    CompactDateRangeDialog {
        id: dateDialog
    }

    SnackBarHost {
        anchors.fill: parent
    }
}
