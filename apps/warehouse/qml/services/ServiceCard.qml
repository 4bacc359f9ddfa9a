import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// A service of the catalogue: its photo (or the services icon), name, category and "Неактивна" chips,
// description, price and a chevron. A tap opens the editor.
VXCard {
    id: root

    required property string name
    required property string categoryText
    required property string descriptionText
    required property bool inactive
    required property string priceText
    required property string photoUrl

    signal opened()

    padding: 12
    tapAction: () => root.opened()

    TextMetrics {
        id: categoryMetrics
        font: AppTypography.labelSmall.font
        text: root.categoryText
    }

    RowLayout {
        spacing: 12

        Rectangle {
            Layout.preferredWidth: 64
            Layout.preferredHeight: 64
            Layout.alignment: Qt.AlignVCenter
            radius: 12
            color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.10)
            clip: true

            VXIcon {
                anchors.centerIn: parent
                visible: root.photoUrl.length === 0
                name: "services"
                size: 28
                color: AppTheme.primaryText
            }
            CachedImageWidget {
                objectName: "servicePhoto"
                anchors.fill: parent
                visible: root.photoUrl.length > 0
                imageUrl: root.photoUrl
                fit: CachedImageView.Cover
                cornerRadius: 12
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            spacing: 4
            Label {
                objectName: "serviceName"
                text: root.name
                font.family: AppTypography.bodyLarge.font.family
                font.pixelSize: AppTypography.bodyLarge.font.pixelSize
                font.weight: Font.Bold
                color: AppTheme.current.onSurface
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
            }
            RowLayout {
                spacing: 6
                clip: true
                Layout.fillWidth: true
                // The category gives way (it elides) before "Неактивна" does.
                Rectangle {
                    Layout.fillWidth: true
                    // From the text's own width: an elided label's implicit width follows its elision.
                    Layout.preferredWidth: Math.min(Math.ceil(categoryMetrics.advanceWidth) + 14, 160)
                    Layout.maximumWidth: Layout.preferredWidth
                    Layout.minimumWidth: 28
                    implicitHeight: categoryLabel.implicitHeight + 4
                    radius: 6
                    color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.10)
                    Label {
                        id: categoryLabel
                        x: 6
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 12
                        text: root.categoryText
                        font: AppTypography.labelSmall.font
                        color: AppTheme.primaryText
                        elide: Text.ElideRight
                    }
                }
                Rectangle {
                    objectName: "inactiveChip"
                    visible: root.inactive
                    Layout.preferredWidth: inactiveLabel.implicitWidth + 12
                    implicitHeight: inactiveLabel.implicitHeight + 4
                    radius: 6
                    color: Qt.rgba(AppTheme.error.r, AppTheme.error.g, AppTheme.error.b, 0.12)
                    Label {
                        id: inactiveLabel
                        anchors.centerIn: parent
                        text: "Неактивна"
                        font: AppTypography.labelSmall.font
                        color: AppTheme.errorText
                    }
                }
                Item { Layout.fillWidth: true; Layout.preferredWidth: 0 }
            }
            Label {
                text: root.descriptionText
                font: AppTypography.bodySmall.font
                color: AppTheme.current.mutedText
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
            }
        }

        Label {
            objectName: "servicePrice"
            Layout.alignment: Qt.AlignVCenter
            // The price never gives way; the name and the description do.
            Layout.minimumWidth: implicitWidth
            text: root.priceText
            font.family: AppTypography.bodyLarge.font.family
            font.pixelSize: 16
            font.weight: Font.Bold
            color: AppTheme.primaryText
        }
        VXIcon {
            Layout.alignment: Qt.AlignVCenter
            name: "chevron_right"
            size: 20
            color: AppTheme.current.mutedText
        }
    }
}
