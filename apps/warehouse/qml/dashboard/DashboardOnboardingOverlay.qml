pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects as GE
import Velkaro.DesignSystem
import Velkaro.App

// The first-run guide over the page: dims it, takes every tap outside the card, and shows the card
// of the current step where that step stands. Hidden, it adds nothing over the page.
Item {
    id: root

    property real fade: 0
    property real cardScale: 0.9
    readonly property real edge: width >= AppTheme.wideWidth ? 48 : 20

    objectName: "onboardingOverlay"
    visible: guide.shown

    DashboardOnboardingController {
        id: guide
        objectName: "onboardingController"
        onFadeInRequested: {
            fadeOut.stop()
            fadeIn.restart()
        }
        onFadeOutRequested: {
            fadeIn.stop()
            fadeOut.restart()
        }
    }

    ParallelAnimation {
        id: fadeIn
        NumberAnimation { target: root; property: "fade"; to: 1; duration: 400; easing.type: Easing.OutCubic }
        NumberAnimation { target: root; property: "cardScale"; to: 1; duration: 400; easing.type: Easing.OutBack }
    }
    ParallelAnimation {
        id: fadeOut
        NumberAnimation { target: root; property: "fade"; to: 0; duration: 400; easing.type: Easing.InCubic }
        NumberAnimation { target: root; property: "cardScale"; to: 0.9; duration: 400; easing.type: Easing.InBack }
        onFinished: guide.fadedOut()
    }

    // The backdrop: taps outside the card do nothing.
    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(AppTheme.scrim.r, AppTheme.scrim.g, AppTheme.scrim.b, 0.6 * root.fade)
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            onWheel: wheel => wheel.accepted = true
        }
    }

    Item {
        id: area
        anchors.fill: parent
        anchors.margins: root.edge

        GE.RectangularGlow {
            anchors.fill: card
            opacity: card.opacity
            scale: card.scale
            glowRadius: 18
            spread: 0.1
            cornerRadius: 16 + glowRadius
            color: Qt.rgba(guide.color.r, guide.color.g, guide.color.b, 0.2)
        }

        Rectangle {
            id: card
            objectName: "guideCard"
            width: Math.min(340, area.width)
            height: content.implicitHeight + 40
            x: guide.align === "bottomRight" ? area.width - width
               : guide.align === "centerLeft" ? 0 : (area.width - width) / 2
            y: guide.align === "bottomRight" ? area.height - height : (area.height - height) / 2
            radius: 16
            color: AppTheme.current.surface
            opacity: root.fade
            scale: root.cardScale

            ColumnLayout {
                id: content
                anchors.fill: parent
                anchors.margins: 20
                spacing: 12

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    Rectangle {
                        implicitWidth: 40
                        implicitHeight: 40
                        radius: 20
                        color: Qt.rgba(guide.color.r, guide.color.g, guide.color.b, 0.15)
                        VXIcon {
                            anchors.centerIn: parent
                            name: guide.icon
                            size: 22
                            color: guide.color
                        }
                    }
                    Label {
                        objectName: "guideStep"
                        Layout.fillWidth: true
                        text: guide.stepText
                        font: AppTypography.labelMedium.font
                        color: AppTheme.current.mutedText
                    }
                    ToolButton {
                        objectName: "guideClose"
                        onClicked: guide.finish()
                        contentItem: Item {
                            implicitWidth: 20
                            implicitHeight: 20
                            VXIcon {
                                anchors.centerIn: parent
                                name: "close"
                                size: 20
                                color: AppTheme.current.mutedText
                            }
                        }
                    }
                }

                Label {
                    objectName: "guideTitle"
                    Layout.fillWidth: true
                    text: guide.title
                    wrapMode: Text.Wrap
                    font: AppTypography.headlineSmall.font
                    color: AppTheme.current.onSurface
                }
                Label {
                    Layout.fillWidth: true
                    text: guide.description
                    wrapMode: Text.Wrap
                    lineHeight: 1.5
                    font: AppTypography.bodyMedium.font
                    color: Qt.rgba(AppTheme.current.onSurface.r, AppTheme.current.onSurface.g,
                                   AppTheme.current.onSurface.b, 0.7)
                }

                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    Row {
                        spacing: 6
                        Layout.alignment: Qt.AlignVCenter
                        Repeater {
                            model: guide.stepCount
                            delegate: Rectangle {
                                required property int index
                                width: index === guide.step ? 20 : 6
                                height: 6
                                radius: 3
                                color: index === guide.step ? guide.color : Qt.rgba(
                                    AppTheme.current.mutedText.r, AppTheme.current.mutedText.g,
                                    AppTheme.current.mutedText.b, 0.4)
                            }
                        }
                    }
                    Item { Layout.fillWidth: true }
                    VXButton {
                        objectName: "guideNext"
                        text: guide.buttonText
                        action: () => guide.next()
                    }
                }
            }
        }
    }
}
