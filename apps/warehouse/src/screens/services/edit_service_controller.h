#pragma once

// The service editor: name, price, category, description and photo of a new or an existing service.
// A photo picked from the gallery is re-encoded at once into a JPEG of at most 1024 × 1024 and uploaded
// only when the editor saves. The price is typed and stored in som, whatever currency the screen shows.

#include "app/screen_controller.h"
#include "models/service.h"
#include "state/provider.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace velkaro::services {

class EditServiceController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the services screen")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString name MEMBER m_name NOTIFY changed)
    Q_PROPERTY(QString price MEMBER m_price NOTIFY changed)
    Q_PROPERTY(QString category MEMBER m_category NOTIFY changed)
    Q_PROPERTY(QString description MEMBER m_description NOTIFY changed)
    Q_PROPERTY(QString priceLabel READ priceLabel CONSTANT)
    Q_PROPERTY(QUrl photoSource READ photoSource NOTIFY changed)
    Q_PROPERTY(bool hasPhoto READ hasPhoto NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    // `service` none: a new service.
    EditServiceController(vx::ProviderContainer* container, std::optional<Service> service,
                          QObject* parent = nullptr);

    QString title() const;
    QString priceLabel() const;
    // The photo value: a web address, the path of a picked file, or none.
    const std::optional<QString>& photo() const { return m_photo; }
    bool photoRemoved() const { return m_photoRemoved; }
    QUrl photoSource() const;
    // A photo is shown (and "Удалить фото" offered).
    bool hasPhoto() const;
    bool busy() const { return m_busy; }
    const std::optional<Service>& service() const { return m_service; }

    Q_INVOKABLE void chooseCamera();
    // A file chosen in the gallery: re-encoded into a JPEG of its own, which becomes the photo.
    Q_INVOKABLE void galleryPicked(const QUrl& file);
    Q_INVOKABLE void galleryFailed(const QString& error);
    Q_INVOKABLE void removePhoto();
    // Does nothing while a save runs, or without a name or a price.
    Q_INVOKABLE void save();

signals:
    void changed();
    // After a successful save: the sheet closes.
    void finished(bool result);

protected:
    void attached(vx::ProviderContainer*) override {}

private:
    void setBusy(bool busy);
    void uploadFailed(QString reason);
    void write(std::optional<QString> photoUrl, double price);
    void saved(bool ok);

    std::optional<Service> m_service;
    QString m_name, m_price, m_category, m_description;
    std::optional<QString> m_photo;
    bool m_photoRemoved = false;
    bool m_busy = false;
};

}  // namespace velkaro::services
