import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import QtQuick.Layouts
import QtQuick.Shapes
import Velkaro.DesignSystem

// The design system's button: a gradient pill (Primary), an outlined or a text button.
// `action` is the function a press runs; without one the button is disabled. While `loading`
// it shows a spinner in place of the icon and cannot be pressed.
Item {
    id: root

    property string text
    property var action: null
    property int variant: VXButtonVariant.Primary
    property string icon: ""
    property bool loading: false
    property bool fullWidth: false

    readonly property bool hasAction: typeof action === "function"
    readonly property bool interactive: hasAction && !loading && enabled
    readonly property alias pressed: button.pressed
    readonly property real horizontalPadding: variant === VXButtonVariant.Text ? 16 : 20
    readonly property color labelColor: variant === VXButtonVariant.Primary ? "white"
                                      : variant === VXButtonVariant.Outlined ? AppTheme.primaryText
                                      : AppTheme.textButtonColor

    implicitWidth: row.implicitWidth + 2 * horizontalPadding
    // One line of labelLarge (14 × 1.4) plus 12 above and below.
    implicitHeight: Math.max(Math.ceil(AppTypography.labelLarge.size * AppTypography.labelLarge.height), 18) + 2 * 12
    Layout.fillWidth: fullWidth
    // Drawn disabled (faded) without an action; loading keeps the full look.
    opacity: hasAction && enabled ? 1 : 0.45

    // Primary: shadow in primary at 25 %, 4 down, blur 12, under a diagonal gradient.
    VXGlow {
        visible: root.variant === VXButtonVariant.Primary
        x: 0
        y: 4
        width: root.width
        height: root.height
        glowRadius: 6
        spread: 0.1
        cornerRadius: 16 + glowRadius
        color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.25)
    }

    VXShapeHost {
        shown: root.variant === VXButtonVariant.Primary
        Shape {
            id: pill
            objectName: "vxButtonGradient"
            anchors.fill: parent
            layer.enabled: true
            layer.samples: 4

            ShapePath {
                strokeColor: "transparent"
                fillGradient: LinearGradient {
                    x1: 0
                    y1: 0
                    x2: pill.width
                    y2: pill.height
                    GradientStop { position: 0; color: AppTheme.buttonGradientStart }
                    GradientStop { position: 1; color: AppTheme.buttonGradientEnd }
                }
                PathSvg { path: AppTheme.roundedRectPath(pill.width, pill.height, 16) }
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        visible: root.variant === VXButtonVariant.Outlined
        radius: 16
        color: "transparent"
        border.width: 1
        border.color: AppTheme.primaryText
    }

    AbstractButton {
        id: button
        objectName: "vxButtonControl"
        anchors.fill: parent
        enabled: root.interactive
        focusPolicy: Qt.StrongFocus
        onClicked: root.action.call(root)

        background: Ripple {
            clipRadius: 16
            width: button.width
            height: button.height
            pressed: button.pressed
            anchor: button
            active: button.enabled && (button.down || button.visualFocus || button.hovered)
            color: root.variant === VXButtonVariant.Primary ? Qt.rgba(1, 1, 1, 0.2)
                                                          : Qt.rgba(root.labelColor.r, root.labelColor.g,
                                                                    root.labelColor.b, 0.12)
        }
        contentItem: Item {}
    }

    RowLayout {
        id: row
        anchors.centerIn: parent
        width: root.fullWidth ? root.width - 2 * root.horizontalPadding : implicitWidth
        spacing: 8

        Item { Layout.fillWidth: root.fullWidth; visible: root.fullWidth }
        // Made while loading only: most buttons never show it, and each would make it hidden.
        Loader {
            active: root.loading
            visible: active
            sourceComponent: VXSpinner {
                objectName: "vxButtonSpinner"
                implicitWidth: 18
                implicitHeight: 18
                strokeWidth: 2
                color: "white"
            }
        }
        VXIcon {
            objectName: "vxButtonIcon"
            visible: !root.loading && root.icon !== ""
            name: root.icon
            size: 18
            color: root.labelColor
        }
        Label {
            id: label
            objectName: "vxButtonLabel"
            text: root.text
            color: root.labelColor
            font: AppTypography.labelLarge.font
            elide: Text.ElideRight
            Layout.maximumWidth: root.fullWidth ? row.width : 100000
        }
        Item { Layout.fillWidth: root.fullWidth; visible: root.fullWidth }
    }
}
