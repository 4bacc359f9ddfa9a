import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem

// What a sheet's list shows while it has no rows to lay out: a spinner while loading, the error in
// the error colour, or the empty state.
Item {
    id: state
    property string status
    property string error
    property bool empty: false
    property string emptyIcon
    property string emptyText
    visible: status !== "data" || empty
    implicitHeight: 200

    VXSpinner { anchors.centerIn: parent; width: 28; height: 28; color: AppTheme.primary; visible: state.status === "loading" }
    Label {
        objectName: "settingsListError"
        anchors.centerIn: parent
        width: parent.width - 32
        visible: state.status === "error"
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: state.error
        font: AppTypography.bodyMedium.font
        color: AppTheme.errorText
    }
    SettingsEmptyState {
        anchors.centerIn: parent
        visible: state.status === "data" && state.empty
        icon: state.emptyIcon
        text: state.emptyText
    }
}
