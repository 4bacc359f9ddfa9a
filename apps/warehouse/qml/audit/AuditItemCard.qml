import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// One line of the count: picture, name, the expected quantity, the live difference of the typed count
// and the count field. The field keeps what was typed until the stored count changes.
Rectangle {
    id: card

    required property AuditScreenController ctl
    required property string lineId
    required property string name
    required property url photoSource
    required property int expected
    required property bool hasCount
    required property int storedCount

    // The stored count the field last took over.
    property bool shownHas: false
    property int shownCount: 0
    readonly property var diff: ctl.difference(expected, qty.text)
    readonly property color tone: !diff.visible ? AppTheme.current.outline
                                  : diff.kind === "match" ? AppTheme.successText
                                  : diff.kind === "surplus" ? AppTheme.infoText : AppTheme.errorText
    readonly property bool web: String(photoSource).startsWith("http")

    function takeStored() {
        if (card.shownHas === card.hasCount && card.shownCount === card.storedCount)
            return
        card.shownHas = card.hasCount
        card.shownCount = card.storedCount
        qty.text = card.hasCount ? String(card.storedCount) : ""
    }
    function save() { card.ctl.saveQuantity(card.lineId, qty.text) }

    Component.onCompleted: {
        shownHas = hasCount
        shownCount = storedCount
        qty.text = hasCount ? String(storedCount) : ""
    }
    onStoredCountChanged: takeStored()
    onHasCountChanged: takeStored()

    implicitHeight: row.implicitHeight + 24
    radius: 12
    color: AppTheme.current.surface
    border.width: 1
    border.color: diff.visible ? Qt.rgba(tone.r, tone.g, tone.b, 0.45) : AppTheme.current.dividerColor

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12

        Rectangle {
            implicitWidth: 48
            implicitHeight: 48
            radius: 10
            clip: true
            color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.10)
            CachedImageWidget {
                anchors.fill: parent
                visible: card.web
                imageUrl: card.web ? String(card.photoSource) : ""
            }
            Image {
                id: picture
                anchors.fill: parent
                source: card.web ? "" : card.photoSource
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                visible: status === Image.Ready
            }
            VXIcon {
                anchors.centerIn: parent
                visible: !card.web && picture.status !== Image.Ready
                name: "box"
                size: 24
                color: AppTheme.primaryText
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: card.name
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: AppTypography.bodyMedium.font.family
                font.pixelSize: AppTypography.bodyMedium.font.pixelSize
                font.weight: Font.DemiBold
                color: AppTheme.current.onSurface
            }
            Label {
                text: "В системе: " + card.expected
                font: AppTypography.bodySmall.font
                color: AppTheme.current.mutedText
            }
            RowLayout {
                visible: card.diff.visible
                spacing: 4
                VXIcon {
                    visible: card.diff.kind !== "match"
                    name: card.diff.kind === "surplus" ? "up" : "down"
                    size: 14
                    color: card.tone
                }
                Label {
                    objectName: "differenceRow"
                    text: card.diff.text
                    font: AppTypography.labelMedium.font
                    color: card.tone
                }
            }
        }

        TextField {
            id: qty
            objectName: "countField"
            Layout.preferredWidth: 60
            horizontalAlignment: Text.AlignHCenter
            placeholderText: "0"
            inputMethodHints: Qt.ImhDigitsOnly
            validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
            onAccepted: card.save()
            onActiveFocusChanged: if (!activeFocus) card.save()
        }
        ToolButton {
            objectName: "saveCountButton"
            ToolTip.text: "Сохранить"
            ToolTip.visible: hovered
            onClicked: card.save()
            contentItem: VXIcon { name: "check"; size: 20; color: AppTheme.successText }
        }
    }
}
