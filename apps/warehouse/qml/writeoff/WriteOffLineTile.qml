pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// One line of the write-off: picture, name, cost and amount for the owner, remove; quantity stepper
// and reason; comment; photos. Amber while it has neither a comment nor a photo.
Item {
    id: root

    required property WriteOffScreenController ctl
    required property int index
    required property string name
    required property url photoSource
    required property string costText
    required property string amountText
    required property int quantity
    required property int reason
    required property string comment
    required property var photos
    required property bool valid
    property bool compact: false
    property bool divider: false
    readonly property color attention: valid ? AppTheme.current.outline : AppTheme.warning
    readonly property bool web: String(photoSource).startsWith("http")

    signal pickPhotos(int row)

    implicitHeight: content.implicitHeight + (compact ? 16 : 24)

    onCommentChanged: if (!commentField.activeFocus && commentField.text !== comment) commentField.text = comment

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.topMargin: root.compact ? 8 : 12
        anchors.bottomMargin: root.compact ? 8 : 12
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Rectangle {
                implicitWidth: 40
                implicitHeight: 40
                radius: 8
                clip: true
                color: AppTheme.current.surfaceContainerHighest
                CachedImageWidget {
                    anchors.fill: parent
                    visible: root.web
                    imageUrl: root.web ? String(root.photoSource) : ""
                }
                Image {
                    id: picture
                    anchors.fill: parent
                    source: root.web ? "" : root.photoSource
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    visible: status === Image.Ready
                }
                VXIcon {
                    anchors.centerIn: parent
                    visible: !root.web && picture.status !== Image.Ready
                    name: "box"
                    size: 22
                    color: AppTheme.current.mutedText
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: root.name
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: AppTypography.labelLarge.font
                    color: AppTheme.current.onSurface
                }
                Label {
                    visible: root.ctl.owner
                    text: root.costText
                    font: AppTypography.bodySmall.font
                    color: AppTheme.current.mutedText
                }
            }
            Label {
                objectName: "lineAmount"
                visible: root.ctl.owner
                text: root.amountText
                font: AppTypography.labelLarge.font
                color: AppTheme.errorText
            }
            ToolButton {
                objectName: "removeLine"
                implicitWidth: 34
                implicitHeight: 34
                onClicked: root.ctl.removeLine(root.index)
                contentItem: Item {
                    VXIcon { anchors.centerIn: parent; name: "close"; size: 18; color: AppTheme.current.mutedText }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Rectangle {
                implicitWidth: stepper.implicitWidth + 4
                implicitHeight: 40
                radius: 10
                color: AppTheme.transparent
                border.color: AppTheme.current.outline
                Row {
                    id: stepper
                    anchors.centerIn: parent
                    QtyButton { objectName: "minus"; iconName: "minus"; implicitWidth: 36; implicitHeight: 36
                                onClicked: root.ctl.decrement(root.index) }
                    Label {
                        objectName: "quantity"
                        width: 32
                        height: 36
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: root.quantity
                        font: AppTypography.labelLarge.font
                        color: AppTheme.current.onSurface
                    }
                    QtyButton { objectName: "plus"; iconName: "plus"; implicitWidth: 36; implicitHeight: 36
                                onClicked: root.ctl.increment(root.index) }
                }
            }
            ComboBox {
                id: reasonBox
                objectName: "reasonPicker"
                Layout.fillWidth: true
                model: root.ctl.reasons
                currentIndex: root.reason
                onActivated: i => root.ctl.setReason(root.index, i)
                contentItem: Row {
                    leftPadding: 10
                    spacing: 8
                    VXIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: reasonBox.currentIndex >= 0 ? root.ctl.reasons[reasonBox.currentIndex].icon : ""
                        size: 18
                        color: AppTheme.current.onSurface
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: reasonBox.currentIndex >= 0 ? root.ctl.reasons[reasonBox.currentIndex].label : ""
                        font: AppTypography.bodyMedium.font
                        color: AppTheme.current.onSurface
                    }
                }
                delegate: ItemDelegate {
                    id: reasonItem
                    required property int index
                    required property var modelData
                    width: reasonBox.width
                    highlighted: reasonBox.highlightedIndex === index
                    contentItem: Row {
                        spacing: 8
                        VXIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: reasonItem.modelData.icon
                            size: 18
                            color: AppTheme.current.onSurface
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: reasonItem.modelData.label
                            font: AppTypography.bodyMedium.font
                            color: AppTheme.current.onSurface
                        }
                    }
                }
            }
        }

        TextField {
            id: commentField
            objectName: "commentField"
            Layout.fillWidth: true
            text: root.comment
            placeholderText: "Комментарий или прикрепите фото..."
            leftPadding: 12
            rightPadding: 12
            placeholderTextColor: root.valid ? AppTheme.current.mutedText : AppTheme.warningText
            onTextEdited: root.ctl.setComment(root.index, text)
            background: Rectangle {
                implicitHeight: 40
                radius: 10
                color: AppTheme.transparent
                border.color: commentField.activeFocus && root.valid ? AppTheme.primary : root.attention
                border.width: root.valid ? 1 : 1.5
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            AbstractButton {
                objectName: "addPhoto"
                implicitWidth: 48
                implicitHeight: 48
                onClicked: root.pickPhotos(root.index)
                background: Rectangle {
                    radius: 10
                    color: AppTheme.transparent
                    border.color: root.attention
                    border.width: 1.5
                }
                contentItem: Item {
                    VXIcon {
                        anchors.centerIn: parent
                        name: "camera"
                        size: 22
                        color: root.valid ? AppTheme.current.mutedText : AppTheme.warningText
                    }
                }
            }
            ListView {
                objectName: "photoStrip"
                visible: root.photos.length > 0
                Layout.fillWidth: true
                Layout.preferredHeight: 48
                orientation: ListView.Horizontal
                spacing: 4
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: root.photos
                delegate: Item {
                    id: thumb
                    required property int index
                    required property url modelData
                    width: 48
                    height: 48
                    Rectangle {
                        anchors.fill: parent
                        radius: 8
                        clip: true
                        color: AppTheme.current.surfaceContainerHighest
                        Image {
                            id: shot
                            anchors.fill: parent
                            source: thumb.modelData
                            sourceSize.width: 96
                            sourceSize.height: 96
                            fillMode: Image.PreserveAspectCrop
                            asynchronous: true
                            visible: status === Image.Ready
                        }
                        VXIcon {
                            anchors.centerIn: parent
                            visible: shot.status !== Image.Ready
                            name: "image"
                            size: 20
                            color: AppTheme.current.mutedText
                        }
                    }
                    AbstractButton {
                        objectName: "removePhoto"
                        anchors.right: parent.right
                        anchors.top: parent.top
                        width: 18
                        height: 18
                        onClicked: root.ctl.removePhoto(root.index, thumb.index)
                        background: Rectangle { radius: 9; color: AppTheme.error }
                        contentItem: Item {
                            VXIcon { anchors.centerIn: parent; name: "close"; size: 12; color: AppTheme.onAccent }
                        }
                    }
                }
            }
            Item { Layout.fillWidth: true; visible: root.photos.length === 0 }
        }
    }

    Rectangle { visible: root.divider; anchors.bottom: parent.bottom; width: parent.width; height: 1
                color: AppTheme.current.dividerColor }
}
