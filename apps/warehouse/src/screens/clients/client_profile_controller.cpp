/*
 * Keeps one client and that client's sales current and turns them into display texts. The client
 * list listener replaces m_client by id, and the sales listener refills m_sales and m_purchases;
 * the debt getters combine the two whenever they are read. payDebt() does not touch the figures
 * itself: it invalidates the client list, and the new debt comes back through the first listener.
 * m_paying lets one repayment run at a time.
 */
#include "screens/clients/client_profile_controller.h"

#include "common/counted_noun.h"
#include "providers/client_provider.h"
#include "providers/client_repository_provider.h"
#include "screens/clients/clients_format.h"
#include "utils/snack_bar.h"

#include <exception>

namespace velkaro::clients {

namespace {

// A failure is the dialog's to show, so it is caught here rather than reported.
QCoro::Task<bool> repay(std::shared_ptr<ClientRepository> repository, QString id, double amount) {
    // The coroutine owns the repository pointer and the id, so both last through the wait. True
    // means payDebt() ended without a std::exception.
    try {
        co_await repository->payDebt(std::move(id), amount);
        co_return true;
    } catch (const std::exception&) {
    }
    co_return false;
}

// A key missing from the map gives an invalid QVariant, which is also null, so an absent amount
// reads 0.
double number(const QVariant& v) {
    return v.isNull() ? 0.0 : v.toDouble();
}

QVariantMap purchaseEntry(const QVariantMap& sale) {
    const double total = number(sale.value(QStringLiteral("total_amount")));
    // Decides the status before anything is subtracted: a sale with no received_amount is marked
    // paid, although the subtraction alone would give its full total. With a total of 1000 and 400
    // received the text becomes "Долг: 600 KGS".
    const bool owes = historyOwes(sale);
    // A discount of 0 or less gives an empty text instead of "-0".
    const double discount = number(sale.value(QStringLiteral("discount_amount")));
    const QString employee = sale.value(QStringLiteral("employee_name")).toString();
    return {{QStringLiteral("totalText"), fmtNum(total)},
            {QStringLiteral("date"), fmtDate(sale.value(QStringLiteral("created_at")))},
            {QStringLiteral("owes"), owes},
            {QStringLiteral("statusText"),
             owes ? QStringLiteral("Долг: ") + fmtNum(total - number(sale.value(QStringLiteral("received_amount"))))
                  : QStringLiteral("Оплачено")},
            {QStringLiteral("lines"), saleLines(sale)},
            {QStringLiteral("method"), fmtPaymentMethod(sale.value(QStringLiteral("payment_method")))},
            {QStringLiteral("discountText"), discount > 0 ? QStringLiteral("-") + fmtNum(discount) : QString()},
            {QStringLiteral("employee"), employee},
            {QStringLiteral("notes"), sale.value(QStringLiteral("notes")).toString()}};
}

}  // namespace

ClientProfileController::ClientProfileController(vx::ProviderContainer* container, Client client, QObject* parent)
    : ScreenController(parent), m_client(std::move(client)) {
    // m_client has to be set by now, because attached() uses its id to pick the sales to follow.
    attach(container);
}

ClientProfileController::~ClientProfileController() = default;

void ClientProfileController::attached(vx::ProviderContainer* container) {
    // Drops the earlier listeners first, so attaching again does not feed the profile twice.
    m_subscriptions.clear();
    m_subscriptions.push_back(container->listen(
        clientListProvider,
        [this](const ClientListState& list) {
            // _refreshClient: only a listed client replaces the one shown.
            if (!list.hasValue() || list.hasError()) return;
            for (const Client& c : list.value())
                if (c.id() == m_client.id()) {
                    // Replaced whole but with the same id, so the sales subscription still belongs
                    // to the client shown.
                    m_client = c;
                    emit changed();
                    return;
                }
        },
        true));
    m_subscriptions.push_back(container->listen(
        clientSalesProvider(m_client.id()),
        [this](const vx::AsyncValue<QList<QVariantMap>>& sales) {
            // The error is tested first: a state carrying both an error and a value counts as
            // Failed, and the rows below are emptied.
            m_historyStatus = sales.hasError() ? Failed : sales.hasValue() ? Ready : Loading;
            m_historyError = sales.hasError() ? QStringLiteral("Ошибка загрузки: ") + sales.errorMessage() : QString();
            m_sales = m_historyStatus == Ready ? sales.value() : QList<QVariantMap>();
            m_purchases.clear();
            for (const QVariantMap& sale : m_sales) m_purchases << purchaseEntry(sale);
            emit changed();
        },
        true));
}

QString ClientProfileController::letter() const {
    return avatarLetter(m_client.name());
}
QString ClientProfileController::typeLabel() const {
    return clientTypeLabel(m_client.type());
}
QString ClientProfileController::debtText() const {
    return fmtNum(m_client.debt());
}
QString ClientProfileController::totalSpentText() const {
    return fmtNum(m_client.totalSpent());
}
QString ClientProfileController::averageText() const {
    return fmtNum(averageCheck(m_client));
}
QString ClientProfileController::phoneText() const {
    return m_client.phone().value_or(QStringLiteral("Не указан"));
}
QString ClientProfileController::emailText() const {
    return m_client.email().value_or(QStringLiteral("Не указан"));
}
// Worked out afresh on each read from the current debt and sales, so a change to either needs no
// cached sum brought up to date. Outside Ready the text is empty, not a zero that would look like
// a real figure.
QString ClientProfileController::accumulatedText() const {
    return m_historyStatus == Ready ? fmtNum(debtFigures(m_client.debt(), m_sales).accumulated) : QString();
}
QString ClientProfileController::paidText() const {
    return m_historyStatus == Ready ? fmtNum(debtFigures(m_client.debt(), m_sales).paid) : QString();
}
QVariantList ClientProfileController::debtRows() const {
    QVariantList rows;
    if (m_historyStatus != Ready) return rows;
    for (const QVariantMap& row : debtFigures(m_client.debt(), m_sales).shown) rows << row;
    return rows;
}
QString ClientProfileController::moreText() const {
    if (m_historyStatus != Ready) return {};
    // Counts what debtRows() leaves out: with seven unpaid purchases five are rows and this is 2.
    const int more = debtFigures(m_client.debt(), m_sales).more;
    return more > 0 ? QStringLiteral("И еще ") + countedNoun(more, nouns::purchase) + QStringLiteral("...") : QString();
}

void ClientProfileController::payDebt(const QString& amountText) {
    if (m_paying || !m_container) return;
    const std::optional<double> amount = parseAmount(amountText);
    // Zero passes parseAmount(), so it has to be turned away here.
    if (!amount || *amount <= 0) return;
    m_paying = true;
    emit changed();
    tasks().run(repay(m_container->read(clientRepositoryProvider), m_client.id(), *amount), [this](bool ok) {
        // Lowered before the outcome is looked at, so a failed repayment can be tried again from
        // the same dialog.
        m_paying = false;
        emit changed();
        if (!ok) {
            showErrorSnackBar(m_container, QStringLiteral("Не удалось погасить долг"));
            return;
        }
        // Comes before paid(), so the refresh has been asked for by the time the dialog reacts.
        m_container->invalidate(clientListProvider);
        emit paid();
        showInfoSnackBar(*m_container, QStringLiteral("Долг успешно уменьшен"));
    });
}

void ClientProfileController::edit() {
    if (!m_container) return;
    // deleteLater() leaves the old editor alive until the event loop runs, as QML may still be
    // using it in this call. The QPointer clears itself if an editor goes away by other means.
    if (m_editor) m_editor->deleteLater();
    m_editor = new EditClientController(m_container, m_client, this);
    emit editRequested(m_editor);
}

}  // namespace velkaro::clients
