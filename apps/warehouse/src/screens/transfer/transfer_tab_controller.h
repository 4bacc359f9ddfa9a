#pragma once

// The "Входящие" and "Исходящие" tabs of the transfer screen: the list of transfers on their way to
// (resp. from) the selected warehouse, and the dialogs that settle one: accept with counted lines or
// reject (incoming), cancel (outgoing). Each dialog's confirmation runs its operation once; the lists,
// the incoming count and the product list follow the local tables the operation writes.

#include "app/screen_controller.h"
#include "screens/transfer/transfer_screen_models.h"
#include "state/provider.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>

#include <optional>
#include <vector>

namespace velkaro::transfer {

class TransferTabController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    // Set once by the view before it completes: the outbox instead of the inbox.
    Q_PROPERTY(bool outgoing READ outgoing WRITE setOutgoing NOTIFY outgoingChanged)
    Q_PROPERTY(int status READ status NOTIFY listChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY listChanged)
    Q_PROPERTY(QAbstractItemModel* cards READ cards CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY listChanged)
    // The open dialog's texts.
    Q_PROPERTY(QString dialogFrom READ dialogFrom NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogSender READ dialogSender NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogComment READ dialogComment NOTIFY dialogChanged)
    Q_PROPERTY(QString pricingTag READ pricingTag NOTIFY dialogChanged)
    Q_PROPERTY(QString pricingTone READ pricingTone NOTIFY dialogChanged)
    Q_PROPERTY(QString rejectText READ rejectText NOTIFY dialogChanged)
    Q_PROPERTY(QAbstractItemModel* acceptLines READ acceptLines CONSTANT)
public:
    enum Status { Loading = 0, Ready = 1, Failed = 2 };
    Q_ENUM(Status)
    enum class Dialog { None, Accept, Reject, Cancel };

    explicit TransferTabController(QObject* parent = nullptr);
    ~TransferTabController() override;

    bool outgoing() const { return m_outgoing; }
    void setOutgoing(bool outgoing);
    int status() const { return m_status; }
    QString errorText() const { return m_error; }
    QAbstractItemModel* cards() { return &m_cards; }
    TransferCardModel& cardModel() { return m_cards; }
    int count() const { return int(m_cards.transfers().size()); }
    QString dialogFrom() const;
    QString dialogSender() const;
    QString dialogComment() const;
    QString pricingTag() const;
    // "cost", "selling" or "muted" (the chip's tint).
    QString pricingTone() const;
    QString rejectText() const;
    QAbstractItemModel* acceptLines() { return &m_acceptLines; }
    AcceptLineModel& acceptLineModel() { return m_acceptLines; }
    Dialog openDialog() const { return m_dialog; }

    // Open a dialog for the card of `row` (acceptRequested, rejectRequested, cancelRequested).
    Q_INVOKABLE void openAccept(int row);
    Q_INVOKABLE void openReject(int row);
    Q_INVOKABLE void openCancel(int row);
    // The accept dialog's plus and minus of one line.
    Q_INVOKABLE void stepCount(int row, int delta);
    // The confirmations; each runs once for the dialog it answers. An empty text is sent as none.
    Q_INVOKABLE void confirmAccept(const QString& comment);
    Q_INVOKABLE void confirmReject(const QString& reason);
    Q_INVOKABLE void confirmCancel();
    // The dialog closed without its confirmation.
    Q_INVOKABLE void dismissDialog();

signals:
    void outgoingChanged();
    void listChanged();
    void dialogChanged();
    void acceptRequested();
    void rejectRequested();
    void cancelRequested();

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void subscribe();
    void refreshList();
    bool open(int row, Dialog dialog);
    void settled(Dialog dialog, bool ok, const QString& refusal);

    std::vector<vx::Subscription> m_subscriptions;
    TransferCardModel m_cards;
    AcceptLineModel m_acceptLines;
    bool m_outgoing = false;
    int m_status = Loading;
    QString m_error;
    Dialog m_dialog = Dialog::None;
    std::optional<Transfer> m_subject;  // the transfer of the open dialog
};

}  // namespace velkaro::transfer
