import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkaro.DesignSystem

// A caption on the left and its amount on the right, as the debt card and a purchase's detail
// list them.
RowLayout {
    id: row
    property string caption
    property string value
    property color captionColor: AppTheme.current.mutedText
    property color valueColor: AppTheme.current.onSurface
    // The value label's object name, where a test or a scene reads it.
    property string valueObjectName
    Layout.fillWidth: true
    Label { Layout.fillWidth: true; text: row.caption; color: row.captionColor }
    Label { objectName: row.valueObjectName; text: row.value; color: row.valueColor }
}
