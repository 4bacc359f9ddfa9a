import QtQuick

// A soft rectangular glow, the shadow under pill buttons, cards and snack bars: glowRadius pixels
// beyond the item on every side, rounded by cornerRadius. One shader of the design system's own
// draws it, so no effects plug-in (and its shader compiler) is loaded at start.
Item {
    id: root

    property real glowRadius: 0
    property real spread: 0
    property color color
    property real cornerRadius: glowRadius

    ShaderEffect {
        // A corner wider than half the item plus the glow would fold over itself.
        readonly property real clampedRadius: Math.max(0, Math.min(root.cornerRadius,
                                                                   Math.min(root.width, root.height) / 2 + root.glowRadius))
        readonly property real inverseSpread: 1 - root.spread
        property color color: root.color
        property real relativeSizeX: (inverseSpread * inverseSpread * root.glowRadius + clampedRadius * 2) / width
        property real relativeSizeY: relativeSizeX * (width / height)
        property real spread: root.spread / 2

        x: (root.width - width) / 2
        y: (root.height - height) / 2
        width: root.width + root.glowRadius * 2 + clampedRadius * 2
        height: root.height + root.glowRadius * 2 + clampedRadius * 2
        fragmentShader: "qrc:/velkaro/design/shaders/vxglow.frag.qsb"
    }
}
