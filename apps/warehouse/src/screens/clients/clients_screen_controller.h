#pragma once

// The clients screen: the company's clients as cards, narrowed by a search over name and phone; a
// card opens the client's profile, the add button the editor for a new client.

#include "app/screen_controller.h"
#include "models/client.h"
#include "providers/currency_provider.h"
#include "screens/clients/client_profile_controller.h"
#include "screens/clients/edit_client_controller.h"
#include "state/provider.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

namespace velkaro::clients {

class ClientsScreenController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int listStatus READ listStatus NOTIFY changed)
    Q_PROPERTY(QString listError READ listError NOTIFY changed)
    // "N клиентов в базе" while the list is there, else empty.
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText NOTIFY changed)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    // "Нет клиентов" or "Не найдено" while no card passes; else empty.
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)
public:
    enum Status { Loading = 0, Ready = 1, Failed = 2 };
    Q_ENUM(Status)
    enum TypeKind { Retail = 0, Wholesale = 1, Vip = 2 };
    Q_ENUM(TypeKind)

    explicit ClientsScreenController(QObject* parent = nullptr);
    ~ClientsScreenController() override;

    int listStatus() const { return m_status; }
    QString listError() const { return m_error; }
    QString countText() const;
    QString searchText() const { return m_search; }
    QVariantList cards() const { return m_cards; }
    QString emptyTitle() const;

    // Kept lower-cased, not trimmed.
    Q_INVOKABLE void setSearch(const QString& text);
    Q_INVOKABLE void openProfile(const QString& id);
    Q_INVOKABLE void add();
    // The profile sheet closed.
    Q_INVOKABLE void closeProfile();

signals:
    void changed();
    void profileRequested(velkaro::clients::ClientProfileController* profile);
    void editRequested(velkaro::clients::EditClientController* editor);

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void refresh();

    std::vector<vx::Subscription> m_subscriptions;
    int m_status = Loading;
    QString m_error;
    QList<Client> m_clients;
    PriceFormatter m_format;
    QString m_search;
    QVariantList m_cards;
    QPointer<EditClientController> m_editor;
    QPointer<ClientProfileController> m_profile;
};

}  // namespace velkaro::clients
