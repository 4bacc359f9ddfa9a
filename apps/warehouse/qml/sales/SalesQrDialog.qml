import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkaro.DesignSystem
import Velkaro.App

// The QR code of a payment method for the client to scan. Changes nothing.
VXDialog {
    id: dialog
    maxWidth: 0
    objectName: "qrDialog"

    property string methodName
    property string qrUrl

    function show(name, url) {
        methodName = name
        qrUrl = url
        open()
    }

    title: "Оплата через " + methodName

    ColumnLayout {
        spacing: 16
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Предложите клиенту отсканировать QR код"
            font: AppTypography.bodyMedium.font
            color: AppTheme.current.onSurface
        }
        CachedImageWidget {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 250
            implicitHeight: 250
            cornerRadius: 12
            fit: CachedImageView.Contain
            imageUrl: dialog.qrUrl
        }
    }

    footer: DialogButtonBox {
        Button {
            text: "ЗАКРЫТЬ"
            flat: true
            DialogButtonBox.buttonRole: Dialog.RejectRole
            onClicked: dialog.close()
        }
    }
}
