import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem

// A small square stepper button of an invoice line.
AbstractButton {
    id: root
    property string iconName
    implicitWidth: 30
    implicitHeight: 30
    background: Rectangle {
        radius: 8
        color: root.pressed ? Qt.rgba(AppTheme.primaryText.r, AppTheme.primaryText.g, AppTheme.primaryText.b, 0.22)
                            : Qt.rgba(AppTheme.primaryText.r, AppTheme.primaryText.g, AppTheme.primaryText.b, 0.1)
    }
    contentItem: Item {
        VXIcon { anchors.centerIn: parent; name: root.iconName; size: 16; color: AppTheme.primaryText }
    }
}
