#pragma once

// One client's profile: the header, the figures, contacts and debt card of the info tab with the
// repayment, and the purchase history. The client follows the live list while the profile is open;
// the history is read when the profile opens.

#include "app/screen_controller.h"
#include "models/client.h"
#include "screens/clients/edit_client_controller.h"
#include "state/provider.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <vector>

namespace velkaro::clients {

class ClientProfileController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the clients screen")
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString letter READ letter NOTIFY changed)
    Q_PROPERTY(QString typeLabel READ typeLabel NOTIFY changed)
    Q_PROPERTY(bool hasDebt READ hasDebt NOTIFY changed)
    Q_PROPERTY(QString debtText READ debtText NOTIFY changed)
    Q_PROPERTY(QString totalSpentText READ totalSpentText NOTIFY changed)
    Q_PROPERTY(QString purchasesText READ purchasesText NOTIFY changed)
    Q_PROPERTY(QString averageText READ averageText NOTIFY changed)
    Q_PROPERTY(QString phoneText READ phoneText NOTIFY changed)
    Q_PROPERTY(QString emailText READ emailText NOTIFY changed)
    Q_PROPERTY(QString notes READ notes NOTIFY changed)
    Q_PROPERTY(int historyStatus READ historyStatus NOTIFY changed)
    Q_PROPERTY(QString historyError READ historyError NOTIFY changed)
    // The debt card's totals once the history is there.
    Q_PROPERTY(QString accumulatedText READ accumulatedText NOTIFY changed)
    Q_PROPERTY(QString paidText READ paidText NOTIFY changed)
    Q_PROPERTY(QVariantList debtRows READ debtRows NOTIFY changed)
    Q_PROPERTY(QString moreText READ moreText NOTIFY changed)
    Q_PROPERTY(QVariantList purchases READ purchases NOTIFY changed)
    Q_PROPERTY(bool paying READ paying NOTIFY changed)
public:
    enum Status { Loading = 0, Ready = 1, Failed = 2 };
    Q_ENUM(Status)

    ClientProfileController(vx::ProviderContainer* container, Client client, QObject* parent = nullptr);
    ~ClientProfileController() override;

    const Client& client() const { return m_client; }
    QString name() const { return m_client.name(); }
    QString letter() const;
    QString typeLabel() const;
    bool hasDebt() const { return m_client.debt() > 0; }
    QString debtText() const;
    QString totalSpentText() const;
    QString purchasesText() const { return QString::number(m_client.purchasesCount()); }
    QString averageText() const;
    QString phoneText() const;
    QString emailText() const;
    QString notes() const { return m_client.notes().value_or(QString()); }
    int historyStatus() const { return m_historyStatus; }
    QString historyError() const { return m_historyError; }
    QString accumulatedText() const;
    QString paidText() const;
    QVariantList debtRows() const;
    QString moreText() const;
    QVariantList purchases() const { return m_purchases; }
    bool paying() const { return m_paying; }

    // "Внести": the typed amount (a comma or a point); ignored when not a number above 0 or while a
    // repayment runs. Answers paid() or a failure message, keeping the dialog.
    Q_INVOKABLE void payDebt(const QString& amountText);
    Q_INVOKABLE void edit();
    // The profile closed: it stops following the list and lets go of the history, so the next
    // opening reads it again.
    void release() { m_subscriptions.clear(); }

signals:
    void changed();
    void paid();
    void editRequested(velkaro::clients::EditClientController* editor);

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    Client m_client;
    std::vector<vx::Subscription> m_subscriptions;
    int m_historyStatus = Loading;
    QString m_historyError;
    QList<QVariantMap> m_sales;
    QVariantList m_purchases;
    bool m_paying = false;
    QPointer<EditClientController> m_editor;
};

}  // namespace velkaro::clients
