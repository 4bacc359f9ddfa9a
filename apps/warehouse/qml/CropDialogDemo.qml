import QtQuick
import Velkaro.DesignSystem
import Velkaro.App

// The crop dialog over an empty window, for screenshots (the photo is a sample file in /tmp).
Rectangle {
    color: AppTheme.background
    ImageCropDialog {
        id: dialog
        anchors.fill: parent
        sourcePath: "/tmp/velkaro_crop_sample.jpg"
        extension: "jpg"
        Component.onCompleted: open()
    }
}
