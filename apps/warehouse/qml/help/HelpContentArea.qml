pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The articles to show under their heading (the section's title, or the number of search results),
// or a message when nothing matches; on a phone the support card closes the list.
Flickable {
    id: area
    objectName: "helpContentArea"

    required property HelpScreenController ctl
    property real bottomPad: 12
    property bool withSupport: false

    contentHeight: column.implicitHeight + bottomPad
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    ColumnLayout {
        id: column
        width: area.width
        spacing: 12

        Label {
            objectName: "helpHeading"
            Layout.fillWidth: true
            text: area.ctl.heading
            wrapMode: Text.Wrap
            font: AppTypography.headlineSmall.font
            color: AppTheme.current.onSurface
        }

        ColumnLayout {
            objectName: "helpNothingFound"
            visible: area.ctl.articles.length === 0
            Layout.fillWidth: true
            Layout.topMargin: 32
            Layout.bottomMargin: 32
            spacing: 12
            VXIcon {
                Layout.alignment: Qt.AlignHCenter
                name: "search_off"
                size: 56
                color: AppTheme.current.mutedText
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "Ничего не найдено. Попробуйте другой запрос."
                font: AppTypography.bodyLarge.font
                color: AppTheme.current.mutedText
            }
        }

        Repeater {
            model: area.ctl.articles
            delegate: VXCard {
                id: card
                required property var modelData
                objectName: "helpArticle"
                Layout.fillWidth: true
                padding: 18

                ColumnLayout {
                    spacing: 12
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        Rectangle {
                            Layout.preferredWidth: 40
                            Layout.preferredHeight: 40
                            radius: 10
                            color: AppTheme.transparent
                            Rectangle {
                                anchors.fill: parent
                                radius: parent.radius
                                color: AppTheme.primary
                                opacity: 0.14
                            }
                            VXIcon {
                                anchors.centerIn: parent
                                name: card.modelData.icon
                                size: 22
                                color: AppTheme.primaryText
                            }
                        }
                        Label {
                            objectName: "helpArticleTitle"
                            Layout.fillWidth: true
                            text: card.modelData.title
                            wrapMode: Text.Wrap
                            font: AppTypography.labelLarge.font
                            color: AppTheme.current.onSurface
                        }
                    }
                    Label {
                        Layout.fillWidth: true
                        text: card.modelData.body
                        wrapMode: Text.Wrap
                        lineHeight: 1.4
                        font: AppTypography.bodyMedium.font
                        color: AppTheme.current.secondaryText
                    }
                }
            }
        }

        HelpSupportCard {
            visible: area.withSupport
            Layout.fillWidth: true
            Layout.topMargin: 8
            ctl: area.ctl
            stacked: true
        }
    }
}
