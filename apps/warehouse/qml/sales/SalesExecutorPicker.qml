import QtQuick
import Velkaro.App

// "Выберите мастера" for one service line: the employees by name; a tap sets the line's executor.
SalesPersonSheet {
    id: picker
    objectName: "executorPicker"

    required property SalesCartPaneController ctl
    property string lineKey

    function openFor(key) {
        lineKey = key
        open()
    }

    title: "Выберите мастера"
    hint: "Поиск по имени..."
    status: ctl.executorsStatus
    message: ctl.executorsMessage
    model: ctl.executors
    onQueryEdited: query => picker.ctl.setExecutorQuery(query)
    onPicked: row => picker.ctl.chooseExecutor(picker.lineKey, row)
}
