import QtQuick
import QtQuick.Controls
import Velkaro.DesignSystem

// The signed-in user in the expanded sidebar: name, role and warehouse, and a logout button.
Rectangle {
    id: root

    property string name
    property string subtitle

    signal logout()

    objectName: "userCard"
    width: 202
    height: 56
    radius: 12
    color: Qt.rgba(AppTheme.current.mutedText.r, AppTheme.current.mutedText.g, AppTheme.current.mutedText.b, 0.08)

    Rectangle {
        id: avatar
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 36
        height: 36
        radius: 18
        color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.15)
        VXIcon {
            anchors.centerIn: parent
            name: "person"
            color: AppTheme.primaryText
            size: 20
        }
    }

    Column {
        id: texts
        anchors.left: avatar.right
        anchors.leftMargin: 10
        anchors.right: logoutButton.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Text {
            id: nameText
            objectName: "userCardName"
            width: parent.width
            elide: Text.ElideRight
            text: root.name
            color: AppTheme.current.onSurface
            font.family: AppTheme.current.fontFamily
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
        Text {
            id: subtitleText
            objectName: "userCardSubtitle"
            width: parent.width
            elide: Text.ElideRight
            maximumLineCount: 1
            text: root.subtitle
            color: AppTheme.current.mutedText
            font.family: AppTheme.current.fontFamily
            font.pixelSize: 11
        }
    }

    // A long role or warehouse name is cut in the card; the pointer over it shows the whole text.
    HoverHandler { id: cardHover }
    ToolTip {
        objectName: "userCardTooltip"
        parent: texts
        visible: cardHover.hovered && !logoutHover.hovered && (nameText.truncated || subtitleText.truncated)
        delay: 400
        text: root.subtitle.length > 0 ? root.name + "\n" + root.subtitle : root.name
    }

    Item {
        id: logoutButton
        objectName: "userCardLogout"
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        width: 32
        height: 32

        Rectangle {
            anchors.fill: parent
            radius: 8
            color: logoutHover.hovered ? Qt.rgba(AppTheme.error.r, AppTheme.error.g, AppTheme.error.b, 0.1) : AppTheme.transparent
        }
        VXIcon {
            anchors.centerIn: parent
            name: "logout"
            color: AppTheme.current.mutedText
            size: 18
        }
        HoverHandler { id: logoutHover; cursorShape: Qt.PointingHandCursor }
        TapHandler { onTapped: root.logout() }
    }
}
