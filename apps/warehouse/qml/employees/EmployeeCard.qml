import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// One employee of the staff screen: initials, name with the access badge, the login and warehouse
// lines and a chevron; a tap anywhere on it runs `opened`.
VXCard {
    id: card

    required property var employee
    signal opened()

    readonly property int kind: employee.badgeKind
    readonly property color badgeColor: kind === EmployeesScreenController.BadgeClosed ? AppTheme.errorText
                                      : kind === EmployeesScreenController.BadgeOwner ? AppTheme.warningText
                                      : AppTheme.current.onSurface
    readonly property color badgeTint: kind === EmployeesScreenController.BadgeClosed
                                       ? Qt.rgba(AppTheme.error.r, AppTheme.error.g, AppTheme.error.b, 0.12)
                                       : kind === EmployeesScreenController.BadgeOwner
                                         ? Qt.rgba(AppTheme.warning.r, AppTheme.warning.g, AppTheme.warning.b, 0.14)
                                       : Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12)

    padding: 16
    tapAction: () => card.opened()

    RowLayout {
        spacing: 12

        Rectangle {
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            radius: 22
            color: AppTheme.current.surfaceContainerHighest
            Label {
                anchors.centerIn: parent
                text: card.employee.initials
                color: AppTheme.primaryText
                font.pixelSize: 16
                font.weight: Font.Bold
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6

            // The badge follows the name directly; when the two do not fit side by side it goes under
            // the name, so neither the name nor the role is cut on a narrow card.
            Item {
                id: nameRow
                readonly property bool stacked: nameLabel.implicitWidth + 8 + badgeText.implicitWidth + 16 > width
                Layout.fillWidth: true
                implicitHeight: stacked ? nameLabel.implicitHeight + 4 + badge.implicitHeight
                                        : Math.max(nameLabel.implicitHeight, badge.implicitHeight)
                Label {
                    id: nameLabel
                    objectName: "employeeName"
                    y: nameRow.stacked ? 0 : (nameRow.height - height) / 2
                    width: nameRow.stacked ? parent.width : Math.min(implicitWidth, parent.width - badge.width - 8)
                    text: card.employee.name
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: AppTheme.current.onSurface
                }
                Rectangle {
                    id: badge
                    objectName: "employeeBadge"
                    x: nameRow.stacked ? 0 : nameLabel.width + 8
                    y: nameRow.stacked ? nameLabel.implicitHeight + 4 : (nameRow.height - height) / 2
                    width: Math.min(badgeText.implicitWidth + 16, parent.width)
                    implicitHeight: badgeText.implicitHeight + 6
                    height: implicitHeight
                    radius: 8
                    color: card.badgeTint
                    Label {
                        id: badgeText
                        x: 8
                        width: parent.width - 16
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.employee.badge
                        elide: Text.ElideRight
                        color: card.badgeColor
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                    }
                }
            }

            Flow {
                Layout.fillWidth: true
                spacing: 12
                Row {
                    spacing: 4
                    VXIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: card.employee.loginSet ? "lock" : "lock_open"
                        size: 14
                        color: AppTheme.current.mutedText
                    }
                    Label {
                        objectName: "employeeLoginLine"
                        text: card.employee.loginLine
                        font: AppTypography.bodySmall.font
                        color: AppTheme.current.mutedText
                    }
                }
                Row {
                    spacing: 4
                    VXIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "warehouse"
                        size: 14
                        color: AppTheme.current.mutedText
                    }
                    Label {
                        objectName: "employeeWarehousesLine"
                        text: card.employee.warehousesLine
                        font: AppTypography.bodySmall.font
                        color: AppTheme.current.mutedText
                    }
                }
            }
        }

        VXIcon {
            name: "chevron_right"
            size: 20
            color: AppTheme.current.mutedText
        }
    }
}
