import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem

// One invitation: the status icon, the phone, the status and the date; a pending one can be withdrawn.
VXCard {
    id: card

    required property var invitation

    signal cancelRequested()

    // The status's accent for its mark and its line; anything but accepted or declined is pending.
    readonly property color tone: ({ green: AppTheme.successText, red: AppTheme.errorText })[invitation.tone]
                                  ?? AppTheme.warningText

    padding: 14

    RowLayout {
        width: parent.width
        spacing: 12

        Rectangle {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: 20
            color: Qt.rgba(card.tone.r, card.tone.g, card.tone.b, 0.15)
            VXIcon {
                anchors.centerIn: parent
                name: card.invitation.statusIcon
                size: 22
                color: card.tone
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "invitationPhone"
                Layout.fillWidth: true
                text: card.invitation.phone
                elide: Text.ElideRight
                font: AppTypography.labelLarge.font
                color: AppTheme.current.onSurface
            }
            Label {
                objectName: "invitationDetails"
                Layout.fillWidth: true
                text: card.invitation.details
                elide: Text.ElideRight
                font: AppTypography.bodySmall.font
                color: card.tone
            }
        }

        ToolButton {
            objectName: "cancelInvitationButton"
            visible: card.invitation.cancellable
            contentItem: VXIcon {
                name: "close"
                size: 22
                color: AppTheme.errorText
            }
            ToolTip.visible: hovered
            ToolTip.text: "Отменить"
            onClicked: card.cancelRequested()
        }
    }
}
