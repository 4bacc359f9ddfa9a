import QtQuick
import Velkaro.DesignSystem
import Velkaro.App

// The square crop dialog over a dimmed window: drag the square, resize it by its corners.
// finished(path): the cropped file, or the source for "Без обрезки"; closed(): the close button.
Item {
    id: root
    objectName: "imageCropDialog"

    property string sourcePath
    property string extension
    signal finished(string path)
    signal closed()

    readonly property color accent: AppTheme.primary

    function open() { controller.load(sourcePath, extension) }

    // A corner dragged by (dx, dy) view pixels from the square `from` (image pixels).
    function resize(cx, cy, dx, dy, from) {
        const ix = dx / photo.k * (cx ? 1 : -1)
        const iy = dy / photo.k * (cy ? 1 : -1)
        const side = Math.max(16, from.width + Math.max(ix, iy))
        controller.setCropRect(cx ? from.x : from.x + from.width - side,
                               cy ? from.y : from.y + from.height - side, side)
    }

    ImageCropController {
        id: controller
        onFinished: (path) => root.finished(path)
        onFailed: (message) => SnackBarService.showError(message)
    }

    Rectangle { anchors.fill: parent; color: AppTheme.scrim }
    MouseArea { anchors.fill: parent }  // a tap outside does not close

    Rectangle {
        id: box
        width: Math.min(500, root.width - 48)
        height: Math.min(550, root.height - 48)
        anchors.centerIn: parent
        radius: 20
        color: AppTheme.current.surface

        ArrivalDialogHeader {
            id: header
            x: 20; y: 20
            width: parent.width - 40
            icon: "image"
            title: "Обрезка изображения"
            subtitle: "Переместите и масштабируйте для нужного вида"
            closeObjectName: "cropCloseButton"
            closeEnabled: !controller.cropping
            onCloseClicked: root.closed()
        }

        // Body
        Rectangle {
            id: body
            anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: footer.top
                      margins: 12; topMargin: 16 }
            radius: 12
            clip: true
            color: AppTheme.current.surface

            VXSpinner { anchors.centerIn: parent; visible: !controller.loaded }

            Image {
                id: photo
                anchors.fill: parent
                fillMode: Image.PreserveAspectFit
                source: controller.imageUrl
                visible: controller.loaded
                readonly property real k: controller.imageSize.width > 0 ? paintedWidth / controller.imageSize.width : 1
                readonly property real ox: (width - paintedWidth) / 2
                readonly property real oy: (height - paintedHeight) / 2
            }

            Item {
                id: square
                visible: controller.loaded
                x: photo.ox + controller.cropRect.x * photo.k
                y: photo.oy + controller.cropRect.y * photo.k
                width: controller.cropRect.width * photo.k
                height: width
            }

            // The mask: everything outside the square darkened.
            Rectangle { visible: controller.loaded; color: AppTheme.scrimStrong
                        x: 0; y: 0; width: body.width; height: square.y }
            Rectangle { visible: controller.loaded; color: AppTheme.scrimStrong
                        x: 0; y: square.y + square.height; width: body.width
                        height: body.height - square.y - square.height }
            Rectangle { visible: controller.loaded; color: AppTheme.scrimStrong
                        x: 0; y: square.y; width: square.x; height: square.height }
            Rectangle { visible: controller.loaded; color: AppTheme.scrimStrong
                        x: square.x + square.width; y: square.y
                        width: body.width - square.x - square.width; height: square.height }

            Rectangle {
                x: square.x; y: square.y; width: square.width; height: square.height
                visible: controller.loaded
                color: AppTheme.transparent
                border.color: AppTheme.onAccent
                border.width: 1
                MouseArea {
                    id: mover
                    anchors.fill: parent
                    property point start
                    property rect from
                    onPressed: (m) => { mover.start = mover.mapToItem(body, m.x, m.y); mover.from = controller.cropRect }
                    onPositionChanged: (m) => {
                        const p = mover.mapToItem(body, m.x, m.y)
                        controller.setCropRect(mover.from.x + (p.x - mover.start.x) / photo.k,
                                               mover.from.y + (p.y - mover.start.y) / photo.k, mover.from.width)
                    }
                }
            }

            // Corner handles: the opposite corner stays put, the square stays square.
            CropHandle { cx: 0; cy: 0; cropRect: controller.cropRect; visible: controller.loaded; color: root.accent
                         x: square.x - 16; y: square.y - 16; onDragged: (dx, dy, from) => root.resize(0, 0, dx, dy, from) }
            CropHandle { cx: 1; cy: 0; cropRect: controller.cropRect; visible: controller.loaded; color: root.accent
                         x: square.x + square.width - 16; y: square.y - 16
                         onDragged: (dx, dy, from) => root.resize(1, 0, dx, dy, from) }
            CropHandle { cx: 0; cy: 1; cropRect: controller.cropRect; visible: controller.loaded; color: root.accent
                         x: square.x - 16; y: square.y + square.height - 16
                         onDragged: (dx, dy, from) => root.resize(0, 1, dx, dy, from) }
            CropHandle { cx: 1; cy: 1; cropRect: controller.cropRect; visible: controller.loaded; color: root.accent
                         x: square.x + square.width - 16; y: square.y + square.height - 16
                         onDragged: (dx, dy, from) => root.resize(1, 1, dx, dy, from) }
        }

        // Footer
        Row {
            id: footer
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 20 }
            height: 48
            spacing: 12
            VXButton {
                objectName: "cropKeepButton"
                width: (footer.width - 12) / 3
                variant: VXButtonVariant.Outlined
                text: "Без обрезки"
                enabled: !controller.cropping
                action: function() { controller.keep() }
            }
            VXButton {
                objectName: "cropApplyButton"
                width: (footer.width - 12) * 2 / 3
                text: "Применить"
                icon: "check_circle"
                loading: controller.cropping
                enabled: controller.loaded
                action: function() { controller.apply() }
            }
        }
    }
}
