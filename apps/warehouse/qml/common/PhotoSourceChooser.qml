import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem

// Where a photo comes from, the one chooser of every photo form: an optional heading, "Камера" and
// "Галерея" side by side (the camera only where there is one), and "Удалить фото" while the form
// holds a photo to remove. Each form names the sources in its own words and decides what a choice
// does.
ColumnLayout {
    id: chooser

    property string heading
    property string cameraLabel: "Камера"
    property string galleryLabel: "Галерея"
    property bool cameraAvailable: true
    property bool cameraFirst: true
    property bool canRemove: false

    signal cameraChosen()
    signal galleryChosen()
    signal removeChosen()

    spacing: 12

    Label {
        visible: chooser.heading.length > 0
        text: chooser.heading
        font: AppTypography.headlineSmall.font
        color: AppTheme.current.onSurface
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.preferredHeight: 100
        spacing: 12
        LayoutMirroring.enabled: !chooser.cameraFirst
        LayoutMirroring.childrenInherit: false
        PhotoSourceButton {
            objectName: "cameraButton"
            visible: chooser.cameraAvailable
            iconName: "camera"
            label: chooser.cameraLabel
            onClicked: chooser.cameraChosen()
        }
        PhotoSourceButton {
            objectName: "galleryButton"
            iconName: "gallery"
            label: chooser.galleryLabel
            onClicked: chooser.galleryChosen()
        }
    }
    Button {
        objectName: "removePhotoChoice"
        visible: chooser.canRemove
        text: "Удалить фото"
        flat: true
        Material.foreground: AppTheme.errorText
        onClicked: chooser.removeChosen()
    }
}
