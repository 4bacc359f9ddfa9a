import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// One request: its status icon, service, age and status chip; the address, the description and the
// customer's phone; for an active request "Отменить" and the move its status offers.
Rectangle {
    id: root

    required property var request
    required property color workColor

    signal moveRequested(string status)
    signal completeRequested()
    signal phoneTapped()

    readonly property bool active: request.active
    readonly property bool busy: request.busy
    readonly property color tone: {
        switch (request.status) {
        case "pending": return AppTheme.warningText
        case "accepted": return AppTheme.infoText
        case "in_progress": return workColor
        case "completed": return AppTheme.primaryText
        case "cancelled": return AppTheme.errorText
        default: return AppTheme.current.mutedText
        }
    }
    readonly property string icon: {
        switch (request.status) {
        case "pending": return "schedule"
        case "accepted": return "check_circle_outline"
        case "in_progress": return "engineering"
        case "completed": return "check"
        case "cancelled": return "cancel"
        default: return "help"
        }
    }

    // A flat button of the card: a filled or a text look, dimmed while the request waits for an answer.
    component ActionButton: AbstractButton {
        id: button
        property color fill
        property color ink
        leftPadding: 16
        rightPadding: 16
        implicitHeight: 38
        opacity: enabled ? 1 : 0.5
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        background: Rectangle {
            radius: 10
            color: button.fill
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: button.ink
                opacity: button.pressed ? 0.16 : button.hovered ? 0.08 : 0
            }
        }
        contentItem: Label {
            text: button.text
            font: AppTypography.labelLarge.font
            color: button.ink
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    implicitHeight: content.implicitHeight + 28
    radius: 16
    color: AppTheme.current.cardColor
    border.width: active ? 1.5 : 1
    border.color: active ? Qt.rgba(tone.r, tone.g, tone.b, 0.3)
                         : Qt.rgba(AppTheme.current.outline.r, AppTheme.current.outline.g,
                                   AppTheme.current.outline.b, 0.15)

    ColumnLayout {
        id: content
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 8

        RowLayout {
            spacing: 10
            Layout.fillWidth: true
            Rectangle {
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                Layout.alignment: Qt.AlignTop
                radius: 10
                color: Qt.rgba(root.tone.r, root.tone.g, root.tone.b, 0.12)
                // A finished request's check sits in a filled circle.
                Rectangle {
                    anchors.centerIn: parent
                    visible: root.request.status === "completed"
                    width: 22
                    height: 22
                    radius: 11
                    color: root.tone
                }
                VXIcon {
                    anchors.centerIn: parent
                    name: root.icon
                    size: root.request.status === "completed" ? 16 : 22
                    color: root.request.status === "completed" ? AppTheme.current.cardColor : root.tone
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                spacing: 2
                Label {
                    objectName: "requestService"
                    text: root.request.serviceName
                    font.family: AppTypography.bodyLarge.font.family
                    font.pixelSize: AppTypography.bodyLarge.font.pixelSize
                    font.weight: Font.Bold
                    color: AppTheme.current.onSurface
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "requestAge"
                    text: root.request.age
                    font: AppTypography.bodySmall.font
                    color: AppTheme.current.mutedText
                }
            }
            Rectangle {
                Layout.alignment: Qt.AlignTop
                implicitWidth: statusLabel.implicitWidth + 16
                implicitHeight: statusLabel.implicitHeight + 6
                radius: 8
                color: Qt.rgba(root.tone.r, root.tone.g, root.tone.b, 0.14)
                Label {
                    id: statusLabel
                    objectName: "requestStatus"
                    anchors.centerIn: parent
                    text: root.request.statusLabel
                    font: AppTypography.labelSmall.font
                    color: root.tone
                }
            }
        }

        RowLayout {
            spacing: 6
            Layout.fillWidth: true
            VXIcon {
                Layout.alignment: Qt.AlignTop
                name: "place"
                size: 16
                color: AppTheme.current.mutedText
            }
            Label {
                text: root.request.address
                font: AppTypography.bodyMedium.font
                color: AppTheme.current.onSurface
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }

        Label {
            visible: root.request.description.length > 0
            text: root.request.description
            font: AppTypography.bodyMedium.font
            color: AppTheme.current.mutedText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            Layout.fillWidth: true
        }

        AbstractButton {
            objectName: "requestPhone"
            visible: root.request.phone.length > 0
            onClicked: root.phoneTapped()
            topPadding: 2
            bottomPadding: 2
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            contentItem: RowLayout {
                spacing: 6
                VXIcon { name: "phone"; size: 16; color: AppTheme.primaryText }
                Label {
                    text: root.request.phone
                    font: AppTypography.bodyMedium.font
                    color: AppTheme.primaryText
                }
            }
        }

        RowLayout {
            objectName: "requestActions"
            visible: root.active
            spacing: 8
            Layout.fillWidth: true
            ActionButton {
                objectName: "cancelRequestButton"
                text: "Отменить"
                enabled: !root.busy
                fill: AppTheme.transparent
                ink: AppTheme.errorText
                onClicked: root.moveRequested("cancelled")
            }
            Item { Layout.fillWidth: true }
            ActionButton {
                id: nextButton
                objectName: "nextRequestButton"
                readonly property bool finishing: root.request.next === "complete"
                text: root.request.nextLabel
                enabled: !root.busy
                fill: nextButton.finishing ? AppTheme.primary
                                : Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.14)
                ink: nextButton.finishing ? AppTheme.onAccent : AppTheme.primaryText
                onClicked: {
                    if (nextButton.finishing)
                        root.completeRequested()
                    else
                        root.moveRequested(root.request.next)
                }
            }
        }
    }
}
