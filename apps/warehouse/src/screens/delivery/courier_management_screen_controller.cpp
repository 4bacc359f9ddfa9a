/*
 * Keeps a warehouse's couriers and courier invitations, turns their rows into cards for the
 * screen, and sends the changes made there. Small functions build the queries, coroutines run them
 * and turn failures into plain results, and the controller's callbacks apply those results. A
 * write does not touch the stored rows: the lists are read again after a toggle, cancel or invite
 * succeeds, and after a removal in any case. Loads are numbered because several can be under way
 * at once, and an older answer must not replace a newer one.
 */
#include "screens/delivery/courier_management_screen_controller.h"

#include "app/error_hooks.h"
#include "common/error_text.h"
#include "data/backend/supabase.h"
#include "utils/snack_bar.h"

#include <QJsonObject>
#include <QLoggingCategory>
#include <QSet>

namespace velkaro::delivery {

namespace {

Q_LOGGING_CATEGORY(lcCouriers, "velkaro.delivery.couriers")

// Kept out of the coroutines: this compiler cannot place a string literal's array in a coroutine frame.
PostgrestQuery linksQuery(SupabaseClient* client, const QString& warehouseId) {
    // Each link row carries its courier under "couriers", which is where mergeCouriers looks.
    // Ended links are filtered out here, so a courier removed by leaveLinkQuery no longer comes
    // back through this list.
    PostgrestQuery query = client->from(QStringLiteral("courier_warehouse")).select(QStringLiteral("*, couriers(*)"));
    query.eq(QStringLiteral("warehouse_id"), warehouseId).eq(QStringLiteral("is_active"), true);
    return query;
}

// The couriers whose own warehouse_id is this warehouse. There is no filter on is_active, so a
// courier switched off stays listed and can be switched on again.
PostgrestQuery ownQuery(SupabaseClient* client, const QString& warehouseId) {
    PostgrestQuery query = client->from(QStringLiteral("couriers")).select();
    query.eq(QStringLiteral("warehouse_id"), warehouseId).order(QStringLiteral("created_at"), false, false);
    return query;
}

// Invitations of every status are read; invitationCard gives each its label and pendingCount picks
// out the waiting ones.
PostgrestQuery invitationsQuery(SupabaseClient* client, const QString& warehouseId) {
    PostgrestQuery query = client->from(QStringLiteral("courier_invitations")).select();
    query.eq(QStringLiteral("warehouse_id"), warehouseId).order(QStringLiteral("created_at"), false, false);
    return query;
}

// The id comes back, so a courier this store may not switch is told apart from a switch that was made.
PostgrestQuery toggleQuery(SupabaseClient* client, const QString& courierId, const QString& warehouseId,
                           bool active) {
    PostgrestQuery query =
        client->from(QStringLiteral("couriers")).update(QJsonObject{{QStringLiteral("is_active"), active}});
    query.eq(QStringLiteral("id"), courierId).eq(QStringLiteral("warehouse_id"), warehouseId).select(QStringLiteral("id"));
    return query;
}

// Ends the link without deleting it: the row stays, inactive and with the time of leaving.
PostgrestQuery leaveLinkQuery(SupabaseClient* client, const QString& courierId, const QString& warehouseId,
                              const QString& leftAt) {
    PostgrestQuery query = client->from(QStringLiteral("courier_warehouse"))
                               .update(QJsonObject{{QStringLiteral("is_active"), false},
                                                   {QStringLiteral("left_at"), leftAt}});
    query.eq(QStringLiteral("courier_id"), courierId).eq(QStringLiteral("warehouse_id"), warehouseId);
    return query;
}

// Clears the courier's own warehouse. The filter on warehouse_id means a courier who belongs to
// another store matches no row and keeps that store.
PostgrestQuery releaseQuery(SupabaseClient* client, const QString& courierId, const QString& warehouseId) {
    PostgrestQuery query = client->from(QStringLiteral("couriers"))
                               .update(QJsonObject{{QStringLiteral("warehouse_id"), QJsonValue::Null}});
    query.eq(QStringLiteral("id"), courierId).eq(QStringLiteral("warehouse_id"), warehouseId);
    return query;
}

// The invitation row is deleted, not given another status, so it is gone from the next load.
PostgrestQuery cancelQuery(SupabaseClient* client, const QString& invitationId) {
    PostgrestQuery query = client->from(QStringLiteral("courier_invitations")).remove();
    query.eq(QStringLiteral("id"), invitationId);
    return query;
}

// A single server function handles the invitation; inviteMessage reads "courier_name" and "action"
// from its answer.
PostgrestQuery inviteQuery(SupabaseClient* client, const QString& phone, const QString& name,
                           const QString& warehouseId, const QString& transport) {
    return client->rpc(QStringLiteral("rpc_invite_store_courier"),
                       QJsonObject{{QStringLiteral("p_phone"), phone},
                                   {QStringLiteral("p_name"), name},
                                   {QStringLiteral("p_warehouse_id"), warehouseId},
                                   {QStringLiteral("p_transport_type"), transport}});
}

std::runtime_error courierNotFound() {
    return std::runtime_error("курьер не найден");
}

// Anything but a JSON string, such as null, a number or an absent key, reads as empty, so callers
// need only one check.
QString text(const QJsonObject& row, const char* key) {
    const QJsonValue v = row.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

// The caller chooses what a null, absent or non-boolean field means: is_active falls back to true,
// is_online to false.
bool flag(const QJsonObject& row, const char* key, bool missing) {
    const QJsonValue v = row.value(QLatin1String(key));
    return v.isBool() ? v.toBool() : missing;
}

QString transportIcon(const QString& type) {
    if (type == QLatin1String("bicycle")) return QStringLiteral("electric_bike");
    if (type == QLatin1String("motorcycle") || type == QLatin1String("scooter")) return QStringLiteral("two_wheeler");
    if (type == QLatin1String("truck")) return QStringLiteral("truck");
    return QStringLiteral("delivery_dining");
}

// An unknown type is shown as it was stored, while transportIcon gives it the general delivery
// icon.
QString transportLabel(const QString& type) {
    if (type == QLatin1String("bicycle")) return QStringLiteral("⚡ Электровелосипед");
    if (type == QLatin1String("motorcycle") || type == QLatin1String("scooter")) return QStringLiteral("🛵 Муравей");
    if (type == QLatin1String("truck")) return QStringLiteral("🚚 Грузовой");
    return type;
}

// An id that is not found gives an empty object. Callers rely on this: its card is not switchable,
// and its name reads as empty.
QJsonObject findById(const QJsonArray& rows, const QString& id) {
    for (const QJsonValue& v : rows)
        if (v.toObject().value(QLatin1String("id")).toString() == id) return v.toObject();
    return {};
}

// A write's end: its failure, if any (the task library keeps no exception as a value of its own).
struct WriteOutcome {
    // Null when the write succeeded, so it can be tested like a flag.
    std::exception_ptr error;
};

// The two lists fail separately: each has its own error text, and a list that could not be read is
// left unset so that loaded() keeps the earlier rows. The warehouse id is taken by value because
// the coroutine outlives the call that started it, and a reference could dangle after the first
// wait.
QCoro::Task<CourierLoad> fetchCourierLists(SupabaseClient* client, QString warehouseId) {
    // Both lists are asked for at once and awaited together.
    QCoro::Task<QJsonValue> links = linksQuery(client, warehouseId).execute();
    QCoro::Task<QJsonValue> invitations = invitationsQuery(client, warehouseId).execute();
    CourierLoad result;
    try {
        const QJsonValue linkRows = co_await std::move(links);
        // The own couriers are asked for only once the links have arrived. If either request
        // fails, no courier list is given at all, since half of a merged list would look like
        // couriers had vanished.
        const QJsonValue ownRows = co_await ownQuery(client, warehouseId).execute();
        result.couriers = mergeCouriers(linkRows.toArray(), ownRows.toArray());
    } catch (const std::exception& e) {
        result.couriersError = errorText(e);
    }
    // Awaited in a block of its own, so a failure with the couriers does not lose the invitations.
    try {
        result.invitations = (co_await std::move(invitations)).toArray();
    } catch (const std::exception& e) {
        result.invitationsError = errorText(e);
    }
    co_return result;
}

QCoro::Task<WriteOutcome> sendToggle(SupabaseClient* client, QString courierId, QString warehouseId,
                                           bool active) {
    try {
        const QJsonValue answer = co_await toggleQuery(client, courierId, warehouseId, active).execute();
        // The update filters on both id and warehouse and asks for the ids it changed. An empty
        // answer therefore means no row was switched, even though the request itself went through,
        // and it is treated as a failure.
        if (!answer.isArray() || answer.toArray().isEmpty()) throw courierNotFound();
        co_return WriteOutcome{};
    } catch (...) {
        // The exception is handed over as a value, so the callback can both report it and show its
        // text.
        co_return WriteOutcome{std::current_exception()};
    }
}

// A courier is listed either by an active link or by its own warehouse_id, so both have to be
// undone for it to leave the list. Failures go only to the debug log; what the user sees is the
// list that is read afterwards.
QCoro::Task<> sendRemoval(SupabaseClient* client, QString courierId, QString warehouseId, QString leftAt) {
    // Each write may fail on its own; the list is read again whatever happened.
    try {
        co_await leaveLinkQuery(client, courierId, warehouseId, leftAt).execute();
    } catch (const std::exception& e) {
        qCDebug(lcCouriers) << "end link:" << errorText(e);
    }
    try {
        co_await releaseQuery(client, courierId, warehouseId).execute();
    } catch (const std::exception& e) {
        qCDebug(lcCouriers) << "release courier:" << errorText(e);
    }
}

// Unlike sendToggle, this does not look at the rows in the answer: a cancel that finds nothing to
// delete ends the same way as one that deleted the invitation.
QCoro::Task<WriteOutcome> sendCancel(SupabaseClient* client, QString invitationId) {
    try {
        co_await cancelQuery(client, invitationId).execute();
        co_return WriteOutcome{};
    } catch (...) {
        co_return WriteOutcome{std::current_exception()};
    }
}

struct InviteResult {
    QJsonObject answer;
    QString error;  // empty: the answer is there
};

// A failure comes back as text, not as an exception, because it is shown inside the dialog and
// does not go through writeFailed. An answer that is not an object becomes an empty one.
QCoro::Task<InviteResult> sendInvite(SupabaseClient* client, QString phone, QString name, QString warehouseId,
                                     QString transport) {
    InviteResult result;
    try {
        const QJsonValue answer = co_await inviteQuery(client, phone, name, warehouseId, transport).execute();
        result.answer = answer.toObject();
    } catch (const std::exception& e) {
        result.error = errorText(e);
    }
    co_return result;
}

}  // namespace

// Links come first, so a courier found in both lists keeps its place and row from the links: links
// A, B and own B, C give A, B, C.
QJsonArray mergeCouriers(const QJsonArray& links, const QJsonArray& own) {
    QJsonArray out;
    QSet<QString> seen;
    const auto add = [&](const QJsonValue& v) {
        // A link whose courier is null or absent adds nothing.
        if (!v.isObject()) return;
        const QString id = v.toObject().value(QLatin1String("id")).toString();
        // Rows without a string id all read as the empty id, so only the first of them is kept.
        if (seen.contains(id)) return;
        seen.insert(id);
        out.append(v);
    };
    for (const QJsonValue& link : links) add(link.toObject().value(QLatin1String("couriers")));
    for (const QJsonValue& courier : own) add(courier);
    return out;
}

QVariantMap courierCard(const QJsonObject& courier, const QString& warehouseId) {
    // A missing or null type counts as a bicycle. An empty string is kept as it is and gets the
    // general icon with no label.
    const QString type = courier.contains(QLatin1String("transport_type")) &&
                                 !courier.value(QLatin1String("transport_type")).isNull()
                             ? courier.value(QLatin1String("transport_type")).toVariant().toString()
                             : QStringLiteral("bicycle");
    // toggleCourier reads the flag with the same default, so the switch turns over exactly the
    // state this card shows. The two defaults must change together.
    const bool active = flag(courier, "is_active", true);
    const QString warehouse = text(courier, "warehouse_id");
    return {
        {QStringLiteral("id"), text(courier, "id")},
        {QStringLiteral("name"), text(courier, "name")},
        {QStringLiteral("phone"), text(courier, "phone")},
        {QStringLiteral("transportIcon"), transportIcon(type)},
        {QStringLiteral("details"),
         transportLabel(type) + QStringLiteral(" • ") +
             (active ? QStringLiteral("Активен") : QStringLiteral("Отключён"))},
        {QStringLiteral("active"), active},
        {QStringLiteral("online"), flag(courier, "is_online", false)},
        {QStringLiteral("staff"), text(courier, "courier_type") == QLatin1String("store")},
        // Only the warehouse's own couriers may be switched; a linked courier of another store is not.
        {QStringLiteral("switchable"), !warehouseId.isEmpty() && warehouse == warehouseId},
    };
}

QVariantMap invitationCard(const QJsonObject& invitation) {
    const QString status = text(invitation, "status");
    // These are the values for a waiting invitation, and a status not known below is shown with
    // them too. Such an invitation is still not cancellable, as that test wants "pending" or no
    // status.
    QString label = QStringLiteral("Ожидает"), icon = QStringLiteral("hourglass_empty"), tone = QStringLiteral("orange");
    if (status == QLatin1String("accepted")) {
        label = QStringLiteral("Принято");
        icon = QStringLiteral("check");
        tone = QStringLiteral("green");
    } else if (status == QLatin1String("declined")) {
        label = QStringLiteral("Отклонено");
        icon = QStringLiteral("cancel");
        tone = QStringLiteral("red");
    }
    return {
        {QStringLiteral("id"), text(invitation, "id")},
        {QStringLiteral("phone"), text(invitation, "phone")},
        {QStringLiteral("statusIcon"), icon},
        {QStringLiteral("tone"), tone},
        {QStringLiteral("details"),
         label + QStringLiteral(" • ") + formatInvitationDate(text(invitation, "created_at"))},
        // A missing status counts as pending here, though not in the tab's badge.
        {QStringLiteral("cancellable"), status.isEmpty() || status == QLatin1String("pending")},
    };
}

// Tries the text as ISO with and without milliseconds, then once more after repairing it. Text
// that still cannot be read is returned unchanged, so the card shows something instead of a blank.
QString formatInvitationDate(const QString& text) {
    if (text.isEmpty()) return {};
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid()) time = QDateTime::fromString(text, Qt::ISODate);
    if (!time.isValid()) {
        // The backend writes "2025-03-05 09:07:00+00"; read it as the ISO form it is.
        QString iso = text;
        // The sample above becomes "2025-03-05T09:07:00+00:00": the space at position 10 turns
        // into T, and a sign third from the end marks an offset that has hours only. The length
        // checks keep short text from being indexed past its end.
        if (iso.size() > 10) iso[10] = QLatin1Char('T');
        if (iso.size() > 3 && (iso.at(iso.size() - 3) == QLatin1Char('+') || iso.at(iso.size() - 3) == QLatin1Char('-')))
            iso += QStringLiteral(":00");
        time = QDateTime::fromString(iso, Qt::ISODateWithMs);
    }
    if (!time.isValid()) return text;
    // Shown in the time zone of the machine: 09:07 UTC reads as 05.03.2025 15:07 where local time
    // is six hours ahead.
    return time.toLocalTime().toString(QStringLiteral("dd.MM.yyyy H:mm"));
}

// "555 123 456" becomes "+996555123456". The number is expected without its country code, since
// the prefix is put in front of whatever was typed. Only spaces are removed, and fewer than nine
// remaining characters give an empty result, which invite() takes as not valid.
QString invitePhone(const QString& typed) {
    QString digits = typed;
    digits.remove(QLatin1Char(' '));
    if (digits.size() <= 8) return {};
    return QStringLiteral("+996") + digits;
}

QString inviteMessage(const QJsonObject& answer) {
    const QString name = answer.value(QLatin1String("courier_name")).isString() &&
                                 !answer.value(QLatin1String("courier_name")).toString().isEmpty()
                             ? answer.value(QLatin1String("courier_name")).toString()
                             : QStringLiteral("Курьер");
    const QString action = answer.value(QLatin1String("action")).toString();
    if (action == QLatin1String("ALREADY_LINKED")) return name + QStringLiteral(" уже привязан к вашему складу");
    // Matched by its beginning, so several actions that start this way share one message. Any
    // other action, or none, falls through to the message for a newly added courier.
    if (action.startsWith(QLatin1String("EXISTING"))) return name + QStringLiteral(" привязан к вашему складу ✓");
    return name + QStringLiteral(" добавлен и привязан ✓");
}

CourierManagementScreenController::CourierManagementScreenController(QObject* parent) : ScreenController(parent) {}

void CourierManagementScreenController::setWarehouseId(const QString& id) {
    if (id == m_warehouseId) return;
    m_warehouseId = id;
    emit changed();
    // Before the controller is attached there is no container to read the client from; attached()
    // then starts the first load. The id may thus be set before or after attaching.
    if (m_container) loadData();
}

void CourierManagementScreenController::attached(vx::ProviderContainer*) {
    loadData();
}

// Counts the stored rows, not the cards, and wants the exact status "pending".
int CourierManagementScreenController::pendingCount() const {
    int n = 0;
    for (const QJsonValue& v : m_invitations)
        if (v.toObject().value(QLatin1String("status")).toString() == QLatin1String("pending")) ++n;
    return n;
}

void CourierManagementScreenController::selectTab(int tab) {
    if (tab == m_tab || tab < 0 || tab > 1) return;
    m_tab = tab;
    emit changed();
}

void CourierManagementScreenController::loadData() {
    if (!m_container) return;
    if (m_warehouseId.isEmpty()) {
        // Nothing to read without a warehouse: the empty states show.
        m_loading = false;
        rebuild();
        // Sent on this path as well, so whatever waits for a load to end is released even though
        // nothing was asked for.
        emit loadEnded();
        return;
    }
    // The number ties the answer to this load; loaded() compares it with the newest load started
    // and the newest one applied.
    const quint64 number = ++m_loadsStarted;
    if (!m_loading) {
        m_loading = true;
        emit changed();
    }
    tasks().run(fetchCourierLists(m_container->read(supabaseClientProvider), m_warehouseId),
                [this, number](const CourierLoad& result) { loaded(number, result); });
}

void CourierManagementScreenController::loaded(quint64 number, const CourierLoad& result) {
    if (!result.couriersError.isEmpty())
        qCDebug(lcCouriers).noquote() << QStringLiteral("Load couriers: ") + result.couriersError;
    if (!result.invitationsError.isEmpty())
        qCDebug(lcCouriers).noquote() << QStringLiteral("Load invitations: ") + result.invitationsError;
    // Loads overlap (pull, writes); an answer older than the one shown is dropped.
    if (number > m_loadApplied) {
        // With loads 1 and 2 under way and 2 answering first, this becomes 2 and the later answer
        // of 1 is dropped. If 1 answers first it is shown, then replaced by 2.
        m_loadApplied = number;
        // A list that failed to load is unset, so the rows from the last good load stay on screen.
        if (result.couriers) m_couriers = *result.couriers;
        if (result.invitations) m_invitations = *result.invitations;
    }
    // Only the newest load ends the loading state; an earlier answer leaves it on while a later
    // one is still awaited.
    if (number == m_loadsStarted) m_loading = false;
    rebuild();
    emit loadEnded();
}

// Builds both card lists afresh from the stored rows. It must run after either the rows or the
// warehouse change, because a card's "switchable" depends on the warehouse id. The const views
// keep the loops from detaching the shared arrays.
void CourierManagementScreenController::rebuild() {
    m_courierCards.clear();
    for (const QJsonValue& v : std::as_const(m_couriers)) m_courierCards << courierCard(v.toObject(), m_warehouseId);
    m_invitationCards.clear();
    for (const QJsonValue& v : std::as_const(m_invitations)) m_invitationCards << invitationCard(v.toObject());
    emit changed();
}

void CourierManagementScreenController::writeFailed(const std::exception_ptr& error) {
    // Not a message of the screen's own: the error hooks hear of it, and the user sees why.
    reportPlatformError(error);
    showErrorSnackBar(m_container, QStringLiteral("Ошибка: ") + errorText(error));
}

void CourierManagementScreenController::toggleCourier(const QString& courierId) {
    if (!m_container || m_warehouseId.isEmpty()) return;
    const QJsonObject courier = findById(m_couriers, courierId);
    // Asks the same rule the card uses, so a linked courier of another store, or an id no longer
    // in the list, sends nothing.
    if (!courierCard(courier, m_warehouseId).value(QStringLiteral("switchable")).toBool()) return;
    // The new state is the opposite of the last loaded row, not of what the switch shows. A second
    // tap before the reload therefore sends the same value again and does not undo the first.
    const bool active = flag(courier, "is_active", true);
    tasks().run(sendToggle(m_container->read(supabaseClientProvider), courierId, m_warehouseId, !active),
                [this](const WriteOutcome& outcome) {
                    if (outcome.error) {
                        writeFailed(outcome.error);
                        return;
                    }
                    loadData();
                });
}

QString CourierManagementScreenController::removeQuestion(const QString& courierId) const {
    QString name = text(findById(m_couriers, courierId), "name");
    if (name.isEmpty()) name = QStringLiteral("Курьер");
    return name + QStringLiteral(
                      " будет убран из вашего магазина. Он останется фрилансером и сможет брать заказы из других "
                      "магазинов.");
}

// There is no "switchable" test here, so couriers who are only linked can be removed too. For them
// the link is ended and the release matches no row.
void CourierManagementScreenController::removeCourier(const QString& courierId) {
    if (!m_container || m_warehouseId.isEmpty() || courierId.isEmpty()) return;
    // Taken when the removal is asked for, so the time of leaving does not depend on how long the
    // requests take.
    const QString leftAt = m_clock().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    tasks().run(sendRemoval(m_container->read(supabaseClientProvider), courierId, m_warehouseId, leftAt),
                [this] { loadData(); });
}

void CourierManagementScreenController::cancelInvitation(const QString& invitationId) {
    if (!m_container || m_warehouseId.isEmpty() || invitationId.isEmpty()) return;
    tasks().run(sendCancel(m_container->read(supabaseClientProvider), invitationId),
                [this](const WriteOutcome& outcome) {
                    if (outcome.error) {
                        writeFailed(outcome.error);
                        return;
                    }
                    // Read again only after a success; on failure the invitation stays listed and
                    // the error is shown.
                    loadData();
                });
}

// Every opening starts clean, without the error left by an earlier attempt.
void CourierManagementScreenController::openInviteDialog() {
    m_inviteOpen = true;
    m_inviteBusy = false;
    m_inviteError.clear();
    emit inviteChanged();
}

void CourierManagementScreenController::closeInviteDialog() {
    if (!m_inviteOpen) return;
    m_inviteOpen = false;
    emit inviteChanged();
}

void CourierManagementScreenController::invite(const QString& phone, const QString& name,
                                               const QString& transportType) {
    // One invitation at a time: a second press while the first is being sent is ignored.
    if (!m_container || m_inviteBusy) return;
    const QString number = invitePhone(phone);
    // Both checks below leave the dialog open with their text in it, so the input can be
    // corrected. The phone is checked first.
    if (number.isEmpty()) {
        m_inviteError = QStringLiteral("Введите корректный номер");
        emit inviteChanged();
        return;
    }
    if (m_warehouseId.isEmpty()) {
        m_inviteError = QStringLiteral("Ошибка: не выбран склад");
        emit inviteChanged();
        return;
    }
    m_inviteError.clear();
    m_inviteBusy = true;
    emit inviteChanged();
    tasks().run(sendInvite(m_container->read(supabaseClientProvider), number, name.trimmed(), m_warehouseId,
                           transportType),
                [this](const InviteResult& result) {
                    m_inviteBusy = false;
                    if (!result.error.isEmpty()) {
                        // The dialog is not closed on failure, and with the busy flag cleared the
                        // user can try again from it.
                        m_inviteError = QStringLiteral("Ошибка: ") + result.error;
                        emit inviteChanged();
                        return;
                    }
                    // If the user closed the dialog while the request was under way, no message is
                    // shown, but the lists are still read again because the invitation was sent.
                    if (m_inviteOpen) {
                        m_inviteOpen = false;
                        showInfoSnackBarAlways(m_container, inviteMessage(result.answer));
                    }
                    emit inviteChanged();
                    loadData();
                });
}

}  // namespace velkaro::delivery
