/*
 * Shows the transfers still pending for one direction and settles one of them at a time through a
 * dialog. A provider subscription calls refreshList, which turns the list state into a status, an
 * error text and the card model. Opening a dialog copies the card's transfer into m_subject and
 * marks the dialog in m_dialog; the matching confirmation takes the mark down, starts a coroutine
 * on copied values and leaves the result to settled. A confirmation without its own dialog open
 * does nothing, so an open method must come first.
 */
#include "screens/transfer/transfer_tab_controller.h"

#include "data/transfer_repository.h"
#include "providers/auth_provider.h"
#include "providers/transfer_lists_provider.h"
#include "providers/transfer_repository_provider.h"
#include "utils/snack_bar.h"

namespace velkaro::transfer {

namespace {

// A false ok alone does not tell a refusal from a failure. settled shows a message only when
// refusal has text.
struct SettleOutcome {
    bool ok = false;
    QString refusal;  // why a transfer already settled elsewhere was refused; empty otherwise
};

std::optional<QString> noneWhenEmpty(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);  // spaces are kept as typed
}

// Each runs without the controller: the store and the values are all it needs.
QCoro::Task<SettleOutcome> accept(std::shared_ptr<TransferRepository> repository, QString id,
                                  QHash<QString, int> counts, QString employeeId, QString employeeName,
                                  std::optional<QString> comment) {
    // The parameters are taken by value because a coroutine copies those into its frame. A
    // reference could dangle once confirmAccept has returned and its temporaries are gone.
    SettleOutcome out;
    // The repository writes through a pointer to out, which lives in this coroutine's frame and so
    // stays valid across the suspension.
    out.ok = co_await repository->acceptTransfer(id, counts, employeeId, employeeName, comment, &out.refusal);
    co_return out;
}

QCoro::Task<SettleOutcome> reject(std::shared_ptr<TransferRepository> repository, QString id, QString employeeId,
                                  QString employeeName, std::optional<QString> reason) {
    SettleOutcome out;
    out.ok = co_await repository->rejectTransfer(id, employeeId, employeeName, reason, &out.refusal);
    co_return out;
}

QCoro::Task<SettleOutcome> cancel(std::shared_ptr<TransferRepository> repository, QString id) {
    SettleOutcome out;
    out.ok = co_await repository->cancelTransfer(id, &out.refusal);
    co_return out;
}

const QColor kAmber(0xF5, 0x9E, 0x0B);

}  // namespace

TransferTabController::TransferTabController(QObject* parent)
    : ScreenController(parent), m_cards(this), m_acceptLines(this) {}

TransferTabController::~TransferTabController() {
    // m_subscriptions is declared before the two models, so left alone it would be destroyed after
    // them. Clearing it here lets go of the callbacks into refreshList while the models still
    // exist.
    m_subscriptions.clear();
}

void TransferTabController::setOutgoing(bool outgoing) {
    if (m_outgoing == outgoing) return;
    m_outgoing = outgoing;
    emit outgoingChanged();
    // Before attachment there is no container to listen on; attached subscribes later with
    // whichever direction is set by then.
    if (m_container) subscribe();
}

void TransferTabController::attached(vx::ProviderContainer*) {
    subscribe();
}

void TransferTabController::subscribe() {
    // The listener of the former direction has to go first, or each switch would leave one more
    // behind.
    m_subscriptions.clear();
    const auto& list = m_outgoing ? pendingOutgoingTransfersProvider : pendingIncomingTransfersProvider;
    m_subscriptions.push_back(m_container->listen(list, [this](const auto&) { refreshList(); }));
    // Fills the cards for the current direction at once instead of waiting for the next change of
    // the list.
    refreshList();
}

void TransferTabController::refreshList() {
    const TransferListState state =
        m_container->read(m_outgoing ? pendingOutgoingTransfersProvider : pendingIncomingTransfersProvider);
    // A reload keeps the cards shown until its answer; the spinner is for the first load only.
    if (state.isLoading() && m_status != Loading) return;
    // The error is tested before loading, so a state that is both counts as Failed. Loading can be
    // set only while the status is still Loading, because of the return above.
    m_status = state.hasError() ? Failed : state.isLoading() ? Loading : Ready;
    m_error = state.hasError() ? QStringLiteral("Ошибка: ") + state.errorMessage() : QString();
    // An error empties the cards, and a first load without a value gives an empty list too.
    m_cards.setTransfers(state.hasError() ? QList<Transfer>() : state.valueOr({}), m_outgoing);
    emit listChanged();
}

// Copies the transfer instead of keeping the row, so a reload that reorders or drops cards does
// not change what the open dialog will settle. A row outside the list returns false and leaves the
// current dialog and subject as they were. dialogChanged goes out before the caller's request
// signal, so the texts are ready when the view opens the dialog.
bool TransferTabController::open(int row, Dialog dialog) {
    if (!m_container || row < 0 || row >= m_cards.transfers().size()) return false;
    m_subject = m_cards.transfers().at(row);
    m_dialog = dialog;
    // Refilled on each opening from the chosen transfer's own items; the counts confirmed later
    // are read from this model.
    if (dialog == Dialog::Accept) m_acceptLines.reset(m_subject->items());
    emit dialogChanged();
    return true;
}

// The direction is tested before open, here and in the two methods below, so a call from the wrong
// tab leaves the open dialog untouched.
void TransferTabController::openAccept(int row) {
    if (!m_outgoing && open(row, Dialog::Accept)) emit acceptRequested();
}

void TransferTabController::openReject(int row) {
    if (!m_outgoing && open(row, Dialog::Reject)) emit rejectRequested();
}

void TransferTabController::openCancel(int row) {
    if (m_outgoing && open(row, Dialog::Cancel)) emit cancelRequested();
}

void TransferTabController::stepCount(int row, int delta) {
    // Only single steps pass: a delta of 0 or 5 is ignored, as is any step while another dialog is
    // open.
    if (m_dialog != Dialog::Accept || (delta != 1 && delta != -1)) return;
    m_acceptLines.step(row, delta);
}

void TransferTabController::dismissDialog() {
    // Taking the mark down is what turns a late confirmation into a no-op. m_subject stays, so the
    // texts keep their values while the dialog closes.
    m_dialog = Dialog::None;
}

QString TransferTabController::dialogFrom() const {
    if (!m_subject) return {};
    return QStringLiteral("От: ") + m_subject->fromWarehouseName().value_or(QStringLiteral("Неизвестный склад"));
}

QString TransferTabController::dialogSender() const {
    if (!m_subject || !m_subject->senderEmployeeName()) return {};
    return QStringLiteral("Отправил: ") + *m_subject->senderEmployeeName();
}

QString TransferTabController::dialogComment() const {
    // A note that is present but empty counts as no note, so the label does not appear alone.
    if (!m_subject || !m_subject->senderNotes() || m_subject->senderNotes()->isEmpty()) return {};
    return QStringLiteral("Комментарий: ") + *m_subject->senderNotes();
}

// Any other mode, and no subject at all, falls through to the cost text. pricingTone has to branch
// the same way, or the chip's tint and its text would disagree.
QString TransferTabController::pricingTag() const {
    const QString mode = m_subject ? m_subject->pricingMode() : QString();
    if (mode == QLatin1String("selling")) return QStringLiteral("По цене продажи");
    if (mode == QLatin1String("simple")) return QStringLiteral("Простое перемещение (без оценки)");
    return QStringLiteral("По себестоимости");
}

QString TransferTabController::pricingTone() const {
    const QString mode = m_subject ? m_subject->pricingMode() : QString();
    if (mode == QLatin1String("selling")) return QStringLiteral("selling");
    if (mode == QLatin1String("simple")) return QStringLiteral("muted");
    return QStringLiteral("cost");
}

QString TransferTabController::rejectText() const {
    if (!m_subject) return {};
    return QStringLiteral("Все товары будут возвращены на склад \"") +
           m_subject->fromWarehouseName().value_or(QStringLiteral("Неизвестный склад")) + QLatin1Char('"');
}

void TransferTabController::confirmAccept(const QString& comment) {
    if (!m_container || m_dialog != Dialog::Accept || !m_subject) return;
    // Cleared before the task starts, so a second press finds None and returns. m_subject outlives
    // the mark and still supplies the id below.
    m_dialog = Dialog::None;
    const AuthState auth = m_container->read(authProvider);
    // Without a current employee the operation still goes out, with an empty id and name.
    const QString employeeId = auth.currentEmployee ? auth.currentEmployee->id() : QString();
    const QString employeeName = auth.currentEmployee ? auth.currentEmployee->name() : QString();
    tasks().run(accept(m_container->read(transferRepositoryProvider), m_subject->id(), m_acceptLines.counts(),
                       employeeId, employeeName, noneWhenEmpty(comment)),
                [this](SettleOutcome out) { settled(Dialog::Accept, out.ok, out.refusal); });
}

void TransferTabController::confirmReject(const QString& reason) {
    if (!m_container || m_dialog != Dialog::Reject || !m_subject) return;
    // As in confirmAccept, the mark goes first so that the rejection is sent once.
    m_dialog = Dialog::None;
    const AuthState auth = m_container->read(authProvider);
    const QString employeeId = auth.currentEmployee ? auth.currentEmployee->id() : QString();
    const QString employeeName = auth.currentEmployee ? auth.currentEmployee->name() : QString();
    tasks().run(reject(m_container->read(transferRepositoryProvider), m_subject->id(), employeeId, employeeName,
                       noneWhenEmpty(reason)),
                [this](SettleOutcome out) { settled(Dialog::Reject, out.ok, out.refusal); });
}

// Unlike the other two confirmations, a cancellation sends the transfer's id alone, with no
// employee and no text.
void TransferTabController::confirmCancel() {
    if (!m_container || m_dialog != Dialog::Cancel || !m_subject) return;
    m_dialog = Dialog::None;
    tasks().run(cancel(m_container->read(transferRepositoryProvider), m_subject->id()),
                [this](SettleOutcome out) { settled(Dialog::Cancel, out.ok, out.refusal); });
}

// The kind of dialog comes as an argument because m_dialog was cleared at confirmation and may by
// now belong to another dialog opened in the meantime.
void TransferTabController::settled(Dialog dialog, bool ok, const QString& refusal) {
    if (!ok) {
        // Settled elsewhere meanwhile: say so; the list catches up at its next reload. Other failures
        // have been logged and leave the screen as it was.
        if (!refusal.isEmpty()) showErrorSnackBar(m_container, refusal);
        return;
    }
    // The lists, the incoming count and the product list follow the local rows just written.
    SnackBarOptions amber;
    // Used for rejecting and cancelling; an acceptance keeps the default look.
    amber.backgroundColor = kAmber;
    switch (dialog) {
        case Dialog::Accept: showInfoSnackBar(*m_container, QStringLiteral("Перемещение принято!")); break;
        case Dialog::Reject: showInfoSnackBar(*m_container, QStringLiteral("Перемещение отклонено"), amber); break;
        case Dialog::Cancel:
            showInfoSnackBar(*m_container, QStringLiteral("Перемещение отменено, товары возвращены"), amber);
            break;
        case Dialog::None: break;
    }
}

}  // namespace velkaro::transfer
