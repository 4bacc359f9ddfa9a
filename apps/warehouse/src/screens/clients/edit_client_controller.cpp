/*
 * Holds the form texts of one client and writes them back as a create or an update. The
 * constructor copies a given client into the fields, the setters emit changed() only on a real
 * change, and save() trims the texts into a ClientValues and runs the write as a task. Whether a
 * client was passed in decides the titles, the kind of write and the success message. The busy
 * flag spans the write, so one controller runs one save at a time.
 */
#include "screens/clients/edit_client_controller.h"

#include "providers/client_provider.h"
#include "utils/snack_bar.h"

namespace velkaro::clients {

namespace {

// The position here is the type index the form uses, so typeLabels() must keep the same order:
// index 1 is "wholesale" and shows "Оптовый".
const QStringList kTypes{QStringLiteral("retail"), QStringLiteral("wholesale"), QStringLiteral("vip")};

bool assign(QString& field, const QString& value) {
    if (field == value) return false;
    field = value;
    return true;
}

// Blank input becomes none rather than an empty text: "  " gives none, " 12 " gives "12".
std::optional<QString> given(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

// Free of the controller: the save outlives a closed sheet.
QCoro::Task<bool> saveClient(ClientListNotifier* list, std::optional<QString> id, ClientValues values) {
    if (!id) co_return (co_await list->create(std::move(values))).has_value();
    co_return co_await list->update(*id, std::move(values));
}

}  // namespace

EditClientController::EditClientController(vx::ProviderContainer* container, std::optional<Client> client,
                                           QObject* parent)
    : ScreenController(parent), m_client(std::move(client)) {
    if (m_client) {
        m_name = m_client->name();
        // A missing value is shown as empty text; given() turns it back into none on save.
        m_phone = m_client->phone().value_or(QString());
        m_email = m_client->email().value_or(QString());
        m_notes = m_client->notes().value_or(QString());
        m_type = m_client->type();
    }
    attach(container);
}

QString EditClientController::title() const {
    return isEditing() ? QStringLiteral("Редактировать клиента") : QStringLiteral("Новый клиент");
}
QString EditClientController::saveLabel() const {
    return isEditing() ? QStringLiteral("Сохранить изменения") : QStringLiteral("Создать клиента");
}
QStringList EditClientController::typeLabels() const {
    return {QStringLiteral("Розничный"), QStringLiteral("Оптовый"), QStringLiteral("VIP")};
}
int EditClientController::typeIndex() const {
    return int(kTypes.indexOf(m_type));
}

void EditClientController::setName(const QString& v) {
    if (assign(m_name, v)) emit changed();
}
void EditClientController::setPhone(const QString& v) {
    if (assign(m_phone, v)) emit changed();
}
void EditClientController::setEmail(const QString& v) {
    if (assign(m_email, v)) emit changed();
}
void EditClientController::setNotes(const QString& v) {
    if (assign(m_notes, v)) emit changed();
}

void EditClientController::setTypeIndex(int index) {
    // A stored type outside kTypes has index -1, and -1 is refused here, so such a type stays
    // until a real entry is picked.
    if (index < 0 || index >= kTypes.size() || kTypes[index] == m_type) return;
    m_type = kTypes[index];
    emit changed();
}

void EditClientController::save() {
    if (m_busy || !m_container) return;
    const QString name = m_name.trimmed();
    if (name.isEmpty()) {
        showErrorSnackBar(m_container, QStringLiteral("Введите имя клиента"));
        return;
    }
    // Set before the task starts, so a second press returns at the top until the answer clears it.
    m_busy = true;
    emit changed();
    ClientValues values{name, given(m_phone), given(m_email), m_type, given(m_notes)};
    std::optional<QString> id;
    if (m_client) id = m_client->id();
    const bool editing = isEditing();
    tasks().run(saveClient(m_container->notifier(clientListProvider), id, std::move(values)),
                [this, editing](bool ok) {
                    m_busy = false;
                    emit changed();
                    // Only success asks the sheet to close; after a failure the texts are still
                    // there for another try.
                    if (ok) {
                        showInfoSnackBar(*m_container,
                                         editing ? QStringLiteral("Клиент сохранен") : QStringLiteral("Клиент добавлен"));
                        emit closeRequested();
                    } else {
                        showErrorSnackBar(m_container, QStringLiteral("Ошибка при сохранении"));
                    }
                });
}

}  // namespace velkaro::clients
