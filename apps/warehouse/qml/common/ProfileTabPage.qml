import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A scrolling tab of a profile sheet: what is declared inside stands in one column, 16 in from the
// edges.
Flickable {
    id: page
    default property alias rows: column.data
    property alias spacing: column.spacing

    contentHeight: column.implicitHeight + 32
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: page.width - 32
        spacing: 12
    }
}
