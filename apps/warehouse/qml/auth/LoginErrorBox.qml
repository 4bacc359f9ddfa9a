import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The sign-in error in a tinted box with its icon.
Rectangle {
    id: root
    objectName: "errorBox"

    required property LoginScreenController ctl

    implicitHeight: errorRow.implicitHeight + 24
    radius: 12
    color: Qt.rgba(AppTheme.error.r, AppTheme.error.g, AppTheme.error.b, 0.1)
    border.width: 1
    border.color: Qt.rgba(AppTheme.error.r, AppTheme.error.g, AppTheme.error.b, 0.3)

    RowLayout {
        id: errorRow
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10
        VXIcon {
            size: 20
            name: "error"
            color: AppTheme.errorText
        }
        Label {
            objectName: "errorText"
            Layout.fillWidth: true
            text: root.ctl.error
            wrapMode: Text.Wrap
            font: AppTypography.bodyMedium.font
            color: AppTheme.errorText
        }
    }
}
