import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// One dish of the menu: photo, name, price, the options and edit buttons, and the switch between
// the menu and the stop list. The switch only asks: the stored flag decides what it shows.
VXCard {
    id: item

    property string name
    property string priceText
    property string photoUrl
    property bool available: false
    property bool compact: false

    signal toggleRequested()
    signal editRequested()
    signal optionsRequested()

    padding: compact ? 12 : 16

    RowLayout {
        spacing: item.compact ? 10 : 14

        Item {
            Layout.preferredWidth: item.compact ? 56 : 72
            Layout.preferredHeight: item.compact ? 56 : 72
            Layout.alignment: Qt.AlignTop
            CachedImageWidget {
                objectName: "dishPhoto"
                anchors.fill: parent
                visible: item.photoUrl.length > 0
                imageUrl: item.photoUrl
                fit: CachedImageView.Cover
                cornerRadius: 12
            }
            Rectangle {
                anchors.fill: parent
                visible: item.photoUrl.length === 0
                radius: 12
                color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.1)
                VXIcon {
                    anchors.centerIn: parent
                    name: "restaurant_menu"
                    size: 28
                    color: AppTheme.primaryText
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Label {
                objectName: "dishName"
                Layout.fillWidth: true
                text: item.name
                font: AppTypography.labelLarge.font
                color: AppTheme.current.onSurface
                elide: Text.ElideRight
            }
            Label {
                objectName: "dishPrice"
                text: item.priceText
                font: AppTypography.labelLarge.font
                color: AppTheme.primaryText
            }
            Flow {
                Layout.fillWidth: true
                Layout.topMargin: 4
                spacing: 8
                VXButton {
                    objectName: "dishOptions"
                    text: "Опции"
                    icon: "tune"
                    variant: VXButtonVariant.Outlined
                    action: () => item.optionsRequested()
                }
                VXButton {
                    objectName: "dishEdit"
                    text: "Правка"
                    icon: "edit"
                    variant: VXButtonVariant.Outlined
                    action: () => item.editRequested()
                }
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            spacing: 0
            Switch {
                objectName: "dishAvailability"
                Layout.alignment: Qt.AlignHCenter
                checkable: false
                checked: item.available
                onClicked: item.toggleRequested()
            }
            Label {
                objectName: "dishAvailabilityLabel"
                Layout.alignment: Qt.AlignHCenter
                text: item.available ? "В наличии" : "Стоп-лист"
                font: AppTypography.labelSmall.font
                color: item.available ? AppTheme.successText : AppTheme.errorText
            }
        }
    }
}
