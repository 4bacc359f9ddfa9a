import QtQuick
import Velkaro.DesignSystem

// Stands in for a section whose screen is not built yet: the section's title.
Rectangle {
    id: root

    property string title

    objectName: "placeholderPage"
    color: AppTheme.current.scaffoldBackground

    Text {
        objectName: "placeholderPageTitle"
        anchors.centerIn: parent
        text: root.title
        color: AppTheme.current.onSurface
        font: AppTypography.headlineMedium.font
    }
}
