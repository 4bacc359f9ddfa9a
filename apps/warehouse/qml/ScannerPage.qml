import QtQuick
import QtMultimedia
import Velkaro.App
import Velkaro.DesignSystem

// The full-screen camera scanner: preview, framing veil, top bar and hint; the error view replaces
// the preview when the camera cannot be used.
Rectangle {
    id: page
    objectName: "scannerPage"
    color: AppTheme.cameraBackground
    focus: true

    ScannerPageController {
        id: controller
        objectName: "scannerController"
        videoOutput: preview
    }

    VideoOutput {
        id: preview
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectCrop
        visible: !controller.hasError
    }

    ScannerErrorView {
        objectName: "scannerErrorView"
        anchors.fill: parent
        visible: controller.hasError
        message: controller.errorMessage
        backText: "Назад"
        onBackClicked: controller.back()
    }

    ScannerOverlay {
        objectName: "scannerOverlay"
        anchors.fill: parent
    }

    ScannerTopBar {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: "Сканер"
        torchOn: controller.torchOn
        onBackClicked: controller.back()
        onTorchClicked: controller.toggleTorch()
    }

    ScannerHint {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 32
        text: "Наведите камеру на штрихкод"
    }
}
