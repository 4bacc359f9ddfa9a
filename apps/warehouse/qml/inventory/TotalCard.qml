import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem

// One of the warehouse totals: an icon in its colour, a label, the amount and an optional second line.
VXCard {
    id: root

    property string icon
    property color accent
    property string label
    property string amount
    property string note: ""
    property bool compact: false

    padding: compact ? 10 : 16

    ColumnLayout {
        spacing: 4
        RowLayout {
            spacing: 8
            Rectangle {
                visible: !root.compact
                implicitWidth: root.compact ? 24 : 32
                implicitHeight: implicitWidth
                radius: 8
                color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.12)
                VXIcon {
                    anchors.centerIn: parent
                    name: root.icon
                    size: root.compact ? 16 : 20
                    color: root.accent
                }
            }
            Label {
                text: root.label
                font: AppTypography.labelMedium.font
                color: AppTheme.current.mutedText
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
        Label {
            objectName: "totalAmount"
            text: root.amount
            font.family: AppTypography.headlineSmall.font.family
            font.pixelSize: root.compact ? 15 : 22
            font.weight: Font.Bold
            color: AppTheme.current.onSurface
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
        Label {
            visible: root.note.length > 0
            text: root.note
            font: AppTypography.labelSmall.font
            color: root.accent
        }
    }
}
