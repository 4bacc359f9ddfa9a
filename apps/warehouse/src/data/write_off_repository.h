#pragma once

// The store of write-offs from the write-off screen: one write-off with its lines, the stock of each
// product lowered, and the write-queue rows that carry all of it to the backend, in one write
// transaction: all of it commits or nothing does. Stock may go below zero: the goods are gone whatever
// the books say.

#include "models/write_off.h"

#include <qcorotask.h>
#include <QDateTime>
#include <QList>
#include <QLoggingCategory>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

namespace velkaro {

Q_DECLARE_LOGGING_CATEGORY(lcWriteOffs)

class PowerSyncDb;
class SyncOutbox;

// A write-off refused before anything is written; the message is the screen's reason text.
class WriteOffRefused : public std::invalid_argument {
public:
    explicit WriteOffRefused(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

struct WriteOffLine {
    QString productId;
    QString productName;
    int quantity = 1;
    std::optional<double> costPrice;  // none counts 0
    WriteOffReason reason = WriteOffReason::damage;
    QString comment;
};

struct NewWriteOff {
    QString companyId;
    QString warehouseId;
    QString employeeId;    // as the session holds it (an owner's "owner-…" too); empty for none
    QString employeeName;  // empty for none
    QList<WriteOffLine> lines;
};

// The sum of cost price x quantity over the lines; a missing cost price counts 0.
double writeOffTotalCost(const QList<WriteOffLine>& lines);

class WriteOffRepository {
public:
    WriteOffRepository(PowerSyncDb* db, SyncOutbox* outbox);

    // Posts a completed write-off and returns its id. Throws WriteOffRefused without lines, a company
    // or a warehouse; the database's error when a write fails. Nothing is kept then.
    QCoro::Task<QString> createWriteOff(NewWriteOff writeOff);

    // The clock for posting times; tests fix it.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

private:
    PowerSyncDb* m_db;
    SyncOutbox* m_outbox;
    std::function<QDateTime()> m_now;
};

}  // namespace velkaro
