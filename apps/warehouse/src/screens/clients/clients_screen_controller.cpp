/*
 * Builds the client cards and owns the profile and editor controllers opened from them. The price
 * formatter, the client list and the search text each change one part of the state and then call
 * refresh(), which rebuilds all the cards and emits changed(). Opening a profile looks the client
 * up in the same list the cards come from. The profile and the editor are children of this
 * controller, with one of each current at most.
 */
#include "screens/clients/clients_screen_controller.h"

#include "common/counted_noun.h"
#include "providers/client_provider.h"
#include "screens/clients/clients_format.h"

#include <QVariantMap>

namespace velkaro::clients {

ClientsScreenController::ClientsScreenController(QObject* parent) : ScreenController(parent) {}

ClientsScreenController::~ClientsScreenController() = default;

void ClientsScreenController::attached(vx::ProviderContainer* container) {
    // Without this a second attach would leave the earlier listeners calling refresh() as well.
    m_subscriptions.clear();
    m_subscriptions.push_back(container->listen(
        priceFormatterProvider,
        [this](const PriceFormatter& format) {
            m_format = format;
            refresh();
        },
        true));
    m_subscriptions.push_back(container->listen(
        clientListProvider,
        [this](const ClientListState& list) {
            m_status = list.hasError() ? Failed : list.hasValue() ? Ready : Loading;
            m_error = list.hasError() ? QStringLiteral("Ошибка: ") + list.errorMessage() : QString();
            // Outside Ready the clients are dropped, so the cards vanish with them and
            // openProfile() finds nobody.
            m_clients = m_status == Ready ? list.value() : QList<Client>();
            refresh();
        },
        true));
}

void ClientsScreenController::refresh() {
    m_cards.clear();
    // Until a price formatter has been received m_format is empty, and calling it would throw;
    // fmtNum() stands in.
    const auto money = [this](double v) { return m_format ? m_format(v) : fmtNum(v); };
    for (const Client& c : m_clients) {
        if (!clientMatchesSearch(c, m_search)) continue;
        // A type other than the two named falls to Retail, while the label below is still made
        // from the stored type.
        const int kind = c.type() == QLatin1String("vip")         ? Vip
                         : c.type() == QLatin1String("wholesale") ? Wholesale
                                                                  : Retail;
        // A debt or total of 0 or less becomes an empty text, as does a missing phone.
        m_cards << QVariantMap{
            {QStringLiteral("id"), c.id()},
            {QStringLiteral("letter"), avatarLetter(c.name())},
            {QStringLiteral("name"), c.name()},
            {QStringLiteral("typeLabel"), clientTypeLabel(c.type())},
            {QStringLiteral("typeKind"), kind},
            {QStringLiteral("phone"), c.phone().value_or(QString())},
            {QStringLiteral("purchasesText"), countedNoun(c.purchasesCount(), nouns::purchase)},
            {QStringLiteral("debtText"), c.debt() > 0 ? QStringLiteral("Долг: ") + money(c.debt()) : QString()},
            {QStringLiteral("totalText"), c.totalSpent() > 0 ? money(c.totalSpent()) : QString()}};
    }
    emit changed();
}

QString ClientsScreenController::countText() const {
    // Counts the whole list, not the search result: with 20 clients and 3 matches it still says
    // 20.
    return m_status == Ready ? countedNoun(m_clients.size(), nouns::client) + QStringLiteral(" в базе")
                             : QString();
}

QString ClientsScreenController::emptyTitle() const {
    if (m_status != Ready || !m_cards.isEmpty()) return {};
    // Tells an empty base from a search that matched nothing.
    return m_clients.isEmpty() ? QStringLiteral("Нет клиентов") : QStringLiteral("Не найдено");
}

void ClientsScreenController::setSearch(const QString& text) {
    const QString lower = text.toLower();
    // Compared after lowering the case, so changing "anna" to "Anna" rebuilds nothing.
    if (lower == m_search) return;
    m_search = lower;
    refresh();
}

void ClientsScreenController::openProfile(const QString& id) {
    if (!m_container) return;
    for (const Client& c : m_clients)
        if (c.id() == id) {
            // Done only once the id is found, so an unknown id leaves the open profile alone. The
            // list is not changed by closing, so c stays valid for the new profile.
            closeProfile();
            m_profile = new ClientProfileController(m_container, c, this);
            emit profileRequested(m_profile);
            return;
        }
}

void ClientsScreenController::closeProfile() {
    if (!m_profile) return;
    // The object lives on until the event loop deletes it, so its subscriptions are ended now;
    // otherwise it could go on receiving updates after closing.
    m_profile->release();
    m_profile->deleteLater();
    m_profile = nullptr;
}

void ClientsScreenController::add() {
    if (!m_container) return;
    if (m_editor) m_editor->deleteLater();
    // No client is passed, where the profile's edit() passes the one shown.
    m_editor = new EditClientController(m_container, std::nullopt, this);
    emit editRequested(m_editor);
}

}  // namespace velkaro::clients
