import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem

// A flat button of the quick creation form: a small icon and its text in the accent colour.
Button {
    id: action
    property string iconName
    flat: true
    contentItem: Row {
        spacing: 6
        VXIcon { name: action.iconName; size: 16; color: AppTheme.primaryText; anchors.verticalCenter: parent.verticalCenter }
        Label { text: action.text; color: AppTheme.primaryText; font: AppTypography.labelMedium.font
                anchors.verticalCenter: parent.verticalCenter }
    }
}
