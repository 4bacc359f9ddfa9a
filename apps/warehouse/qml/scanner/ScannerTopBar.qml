import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem

// Back arrow, title and torch button across the top of the scanner page.
Item {
    id: root

    property string title
    property bool torchOn: false
    signal backClicked
    signal torchClicked

    implicitHeight: 56

    ToolButton {
        objectName: "scannerBackButton"
        anchors.left: parent.left
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        contentItem: VXIcon { name: "arrow_back"; size: 24 }
        onClicked: root.backClicked()
    }

    Label {
        objectName: "scannerTitle"
        anchors.centerIn: parent
        text: root.title
        color: AppTheme.onAccent
        font.family: "Outfit"
        font.pixelSize: 18
        font.weight: Font.DemiBold
    }

    ToolButton {
        objectName: "scannerTorchButton"
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        contentItem: VXIcon {
            name: root.torchOn ? "flash_on" : "flash_off"
            filled: root.torchOn
            color: root.torchOn ? AppTheme.warning : AppTheme.onAccent
        }
        onClicked: root.torchClicked()
    }
}
