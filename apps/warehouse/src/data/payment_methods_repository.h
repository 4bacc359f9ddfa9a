#pragma once

// The company's own payment methods in the local table payment_methods. Every change is written
// locally and queued for the backend in the same transaction, so a method changed offline reaches
// the backend later and a sign-in's refresh does not overwrite it meanwhile.

#include "models/payment_method.h"
#include "state/provider.h"

#include <qcorotask.h>
#include <QDateTime>
#include <QList>
#include <QLoggingCategory>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velkaro {

Q_DECLARE_LOGGING_CATEGORY(lcPaymentMethods)

class PowerSyncDb;
class SyncOutbox;

class PaymentMethodsRepository {
public:
    PaymentMethodsRepository(PowerSyncDb* db, SyncOutbox* outbox);

    // The company's methods, oldest first. Throws the database's error, or RecordTypeError for a row
    // that cannot be read.
    QCoro::Task<QList<PaymentMethod>> listMethods(QString companyId);

    // Each throws the database's error (nothing is kept then).
    // A new method with a new id, created and updated now; gives the id.
    QCoro::Task<QString> createMethod(QString companyId, QString name, bool isActive,
                                      std::optional<QString> qrImageUrl);
    // False when no method has the id (nothing is queued then).
    QCoro::Task<bool> updateMethod(QString id, QString name, bool isActive,
                                   std::optional<QString> qrImageUrl);
    QCoro::Task<bool> setActive(QString id, bool isActive);
    QCoro::Task<bool> deleteMethod(QString id);

    // The clock for "now"; tests fix it.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

private:
    PowerSyncDb& db();

    PowerSyncDb* m_db;
    SyncOutbox* m_outbox;
    std::function<QDateTime()> m_now;
};

}  // namespace velkaro
