import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem

// The time picker of the storefront's hours: hours and minutes on two wheels, opened at a time.
VXDialog {
    id: dialog
    maxWidth: 0
    objectName: "storefrontTimeDialog"

    signal picked(int hour, int minute)

    function openAt(title, hour, minute) {
        dialog.title = title
        hours.currentIndex = hour
        minutes.currentIndex = minute
        open()
    }

    standardButtons: Dialog.Cancel | Dialog.Ok
    onAccepted: dialog.picked(hours.currentIndex, minutes.currentIndex)

    RowLayout {
        spacing: 12
        Tumbler {
            id: hours
            objectName: "hourTumbler"
            model: 24
            visibleItemCount: 5
            delegate: Label {
                required property int index
                text: (index < 10 ? "0" : "") + index
                horizontalAlignment: Text.AlignHCenter
                font: AppTypography.headlineSmall.font
                opacity: 1.0 - Math.abs(Tumbler.displacement) / 3
            }
        }
        Label {
            text: ":"
            font: AppTypography.headlineSmall.font
        }
        Tumbler {
            id: minutes
            objectName: "minuteTumbler"
            model: 60
            visibleItemCount: 5
            delegate: Label {
                required property int index
                text: (index < 10 ? "0" : "") + index
                horizontalAlignment: Text.AlignHCenter
                font: AppTypography.headlineSmall.font
                opacity: 1.0 - Math.abs(Tumbler.displacement) / 3
            }
        }
    }
}
