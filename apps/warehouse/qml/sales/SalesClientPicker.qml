import QtQuick
import Velkaro.App

// "Выберите клиента": the company's clients by name or phone; a tap chooses the client.
SalesPersonSheet {
    id: picker
    objectName: "clientPicker"

    required property SalesCartPaneController ctl

    title: "Выберите клиента"
    hint: "Поиск по имени или телефону..."
    status: ctl.clientsStatus
    message: ctl.clientsMessage
    model: ctl.clients
    onQueryEdited: query => picker.ctl.setClientQuery(query)
    onPicked: row => picker.ctl.chooseClient(row)
}
