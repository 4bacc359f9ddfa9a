#pragma once

// The client editor: a new client, or the changes of one. Name (required), phone, type, e-mail and
// notes; saved through the live client list, which then follows by itself.

#include "app/screen_controller.h"
#include "models/client.h"
#include "state/provider.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace velkaro::clients {

class EditClientController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen that opens the editor")
    Q_PROPERTY(bool isEditing READ isEditing CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString saveLabel READ saveLabel CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY changed)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY changed)
    Q_PROPERTY(QStringList typeLabels READ typeLabels CONSTANT)
    // -1 while the stored type is none of the three (it is sent back unchanged).
    Q_PROPERTY(int typeIndex READ typeIndex WRITE setTypeIndex NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    EditClientController(vx::ProviderContainer* container, std::optional<Client> client, QObject* parent = nullptr);

    bool isEditing() const { return m_client.has_value(); }
    QString title() const;
    QString saveLabel() const;
    QString name() const { return m_name; }
    QString phone() const { return m_phone; }
    QString email() const { return m_email; }
    QString notes() const { return m_notes; }
    QStringList typeLabels() const;
    int typeIndex() const;
    bool busy() const { return m_busy; }
    const QString& type() const { return m_type; }

    void setName(const QString& v);
    void setPhone(const QString& v);
    void setEmail(const QString& v);
    void setNotes(const QString& v);
    void setTypeIndex(int index);

    Q_INVOKABLE void save();

signals:
    void changed();
    void closeRequested();

protected:
    void attached(vx::ProviderContainer*) override {}

private:
    std::optional<Client> m_client;
    QString m_name, m_phone, m_email, m_notes;
    QString m_type = QStringLiteral("retail");
    bool m_busy = false;
};

}  // namespace velkaro::clients
