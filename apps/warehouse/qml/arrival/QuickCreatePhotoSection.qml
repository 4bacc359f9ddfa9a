import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The form's photo: without one, "Галерея" and (with a camera) "Камера"; with one, its preview
// with a remove mark, "Обрезать" and "Изменить". The dialog owns the file picker.
ColumnLayout {
    id: section

    property QuickCreateProductController form: null
    property bool saving: false
    readonly property bool hasPhoto: form !== null && form.photoPath !== ""

    signal pickRequested()

    spacing: 8

    PhotoSourceChooser {
        visible: section.form !== null && !section.hasPhoto
        enabled: !section.saving
        Layout.fillWidth: true
        cameraFirst: false
        cameraAvailable: section.form !== null && section.form.cameraAvailable
        onGalleryChosen: section.pickRequested()
        onCameraChosen: section.form.chooseCamera()
    }
    ColumnLayout {
        visible: section.hasPhoto
        Layout.alignment: Qt.AlignHCenter
        spacing: 4
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 180; height: 160; radius: 12
            clip: true
            color: AppTheme.current.surfaceContainerHighest
            Image {
                anchors.fill: parent
                fillMode: Image.PreserveAspectCrop
                source: section.form ? section.form.photoUrl : ""
                cache: false
            }
            AbstractButton {
                objectName: "removePhoto"
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 6
                width: 26; height: 26
                onClicked: section.form.setPhoto("")
                background: Rectangle { radius: 13; color: AppTheme.scrimHeavy }
                contentItem: Item {
                    VXIcon { anchors.centerIn: parent; name: "close"; size: 14; color: AppTheme.onAccent }
                }
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            enabled: !section.saving
            QuickCreateActionButton { text: "Обрезать"; iconName: "crop"; onClicked: section.form.recrop() }
            QuickCreateActionButton { text: "Изменить"; iconName: "edit"; onClicked: section.pickRequested() }
        }
    }
}
