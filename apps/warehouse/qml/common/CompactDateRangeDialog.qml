import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem
import Velkaro.App

// A modal dialog for picking a period of whole days. `show(start, end)` opens it; "Применить"
// emits applied() with the range in `controller` (start, end); the close button, Esc or a tap
// outside emit dismissed(), so the caller keeps its previous period.
Popup {
    id: dialog

    readonly property CompactDateRangeController controller: CompactDateRangeController {}
    signal applied()
    signal dismissed()
    property bool _applied: false

    function show(start, end) {
        controller.open(start, end)
        _applied = false
        open()
    }

    parent: Overlay.overlay
    modal: true
    anchors.centerIn: parent
    width: Math.min(360, (parent ? parent.width : 360) - 32)
    padding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: if (!_applied) dismissed()

    background: Rectangle {
        radius: 16
        color: AppTheme.current.dialogBackground
    }

    contentItem: CompactDateRangePanel {
        controller: dialog.controller
        onCloseRequested: dialog.close()
        onApplyRequested: {
            dialog._applied = true
            dialog.close()
            dialog.applied()
        }
    }
}
