/*
 * Connects the stock count view to the application's providers. Subscriptions made in attached
 * copy the current audit, its filtered lines, the drafts, the search text and the currency into
 * members and emit the matching change signals. The view's actions run coroutines on the audit's
 * notifier, and their callbacks deal with busy flags, messages and list refreshes. An action never
 * sets the shown audit itself: the new state comes back through the subscription, which is the one
 * path that replaces m_audit.
 */
#include "screens/audit/audit_screen_controller.h"

#include "common/money.h"
#include "data/power_sync_db.h"
#include "providers/audit_provider.h"
#include "providers/currency_provider.h"
#include "providers/inventory_provider.h"
#include "screens/common/picked_photos.h"
#include "utils/snack_bar.h"

#include <QPointer>

namespace velkaro::audit {

namespace {

using Held = QPointer<CurrentAuditNotifier>;

// The tasks run without the controller: the held audit's notifier is all they need.
QCoro::Task<bool> startTask(Held audit) {
    // The QPointer is held by value in the coroutine frame, so a notifier destroyed before the
    // body runs reads as null and the task ends with false instead of dereferencing it.
    if (!audit) co_return false;
    co_return co_await audit->startAudit();
}

QCoro::Task<bool> loadTask(Held audit, QString id) {
    if (!audit) co_return false;
    co_return co_await audit->loadAudit(id);
}

QCoro::Task<std::optional<QString>> scanTask(Held audit, QString code) {
    // The same value as for a scan with nothing to report, so submitScan shows no message.
    if (!audit) co_return std::nullopt;
    co_return co_await audit->scanBarcode(code);
}

QCoro::Task<> countTask(Held audit, QString lineId, int count) {
    if (audit) co_await audit->setActualQuantity(lineId, count);
}

QCoro::Task<> draftTask(Held audit) {
    if (audit) co_await audit->saveDraft();
}

QCoro::Task<> cancelTask(Held audit) {
    if (audit) co_await audit->cancelAudit();
}

QCoro::Task<bool> completeTask(Held audit) {
    if (!audit) co_return false;
    co_return co_await audit->completeAudit();
}

struct LineCounts {
    int checked = 0;
    int total = 0;
};

QCoro::Task<LineCounts> lineCountsTask(PowerSyncDb* db, QString auditId) {
    QVariantList params;
    params << auditId;
    // An aggregate without GROUP BY yields one row even for an audit without lines; SUM is NULL
    // there, and COALESCE makes it 0.
    const Row row = co_await db->get(
        QStringLiteral("SELECT COUNT(*) AS total, COALESCE(SUM(CASE WHEN is_checked = 1 THEN 1 ELSE 0 END), 0) AS "
                       "checked FROM audit_items WHERE audit_id = ?"),
        params);
    co_return LineCounts{row.value(QStringLiteral("checked")).toInt(), row.value(QStringLiteral("total")).toInt()};
}

int percentOf(int checked, int total) {
    // The product is formed in 64 bits so that a large count times 100 cannot overflow. Division
    // rounds down: 199 of 200 gives 99, so 100 appears only once every line is checked. A total of
    // 0 gives 0 instead of dividing by it.
    return total > 0 ? int(qint64(checked) * 100 / total) : 0;
}

}  // namespace

QString resumeLabel(const QDateTime& createdAt, int checked, int total) {
    // The final % has no digit after it, so arg leaves it in the text: 7 of 20 checked lines end
    // the label with "35%)".
    return QStringLiteral("Продолжить (%1 · %2%)")
        .arg(createdAt.toString(QStringLiteral("dd.MM.yyyy")))
        .arg(percentOf(checked, total));
}

QString startFailureText(bool hasCompany, bool hasWarehouse) {
    QString text = QStringLiteral("Не удалось начать ревизию");
    // The company is tested first, so a session that lacks both names only the company.
    if (!hasCompany) return text + QStringLiteral(": компания не определена");
    if (!hasWarehouse) return text + QStringLiteral(": склад не выбран");
    return text;
}

DifferenceRow differenceRow(int typed, int expected) {
    // Widened before subtracting, since the difference of two ints may not fit in an int. A
    // negative number brings its own minus sign, while the plus of a surplus has to be added by
    // hand below.
    const qint64 d = qint64(typed) - expected;
    if (d == 0) return {QStringLiteral("✓ Совпадает"), QStringLiteral("match")};
    if (d < 0) return {QString::number(d) + QStringLiteral(" недостача"), QStringLiteral("shortage")};
    return {QStringLiteral("+") + QString::number(d) + QStringLiteral(" излишек"), QStringLiteral("surplus")};
}

std::optional<int> typedCount(const QString& text) {
    bool ok = false;
    // toInt also reports failure for a fraction such as "2.5" and for a number beyond the int
    // range, so neither is rounded or cut to a count.
    const int value = text.trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return value;
}

// ---- the line cards ----

void AuditLineModel::setLines(QList<AuditItem> items, QHash<QString, QString> fallbackPictures) {
    // Ids are compared position by position, so a reordered list or a changed filter counts as
    // different rows and resets the model, even when the number of lines is the same.
    bool sameRows = items.size() == m_items.size();
    for (qsizetype i = 0; sameRows && i < items.size(); ++i) sameRows = items[i].id() == m_items[i].id();
    if (!sameRows) {
        beginResetModel();
        m_items = std::move(items);
        m_fallback = std::move(fallbackPictures);
        endResetModel();
        return;
    }
    m_items = std::move(items);
    m_fallback = std::move(fallbackPictures);
    // An empty model has no first or last index to announce. No roles are named, which tells views
    // that all of them may have changed.
    if (!m_items.isEmpty()) emit dataChanged(index(0), index(int(m_items.size()) - 1));
}

int AuditLineModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant AuditLineModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_items.size()) return {};
    const AuditItem& item = m_items.at(index.row());
    switch (role) {
        case IdRole: return item.id();
        case NameRole: return item.productName();
        case PhotoRole: {
            // The picture stored with the line wins; the product list's picture is used only when
            // that one is absent or empty.
            QString address = item.productImageUrl().value_or(QString());
            if (address.isEmpty()) address = m_fallback.value(item.productId());
            return velkaro::photoSource(address);
        }
        // The snapshot is corrected by what moved since the count began: 10 in the snapshot and a
        // movement of -2 give 8.
        case ExpectedRole: return item.snapshotQuantity() + item.movementsDuringAudit();
        // Tells a line not yet counted from one counted as 0, because CountRole returns 0 for
        // both.
        case HasCountRole: return item.actualQuantity().has_value();
        case CountRole: return item.actualQuantity().value_or(0);
    }
    return {};
}

QHash<int, QByteArray> AuditLineModel::roleNames() const {
    return {{IdRole, "lineId"},         {NameRole, "name"},         {PhotoRole, "photoSource"},
            {ExpectedRole, "expected"}, {HasCountRole, "hasCount"}, {CountRole, "storedCount"}};
}

// ---- the controller ----

AuditScreenController::AuditScreenController(QObject* parent) : ScreenController(parent), m_lines(this) {}

AuditScreenController::~AuditScreenController() {
    // m_subscriptions is declared before the members its callbacks use and would therefore be
    // destroyed after them. Clearing it here ends the listening while those members still exist.
    m_subscriptions.clear();
}

void AuditScreenController::attached(vx::ProviderContainer* container) {
    // Attaching again must not leave the earlier listeners in place, or each change would be
    // handled twice.
    m_subscriptions.clear();
    vx::ProviderContainer& c = *container;
    m_subscriptions.push_back(c.listen(currentAuditProvider, [this](const auto&) { auditUpdated(); }));
    m_subscriptions.push_back(c.listen(filteredAuditItemsProvider, [this](const auto&) { linesUpdated(); }));
    // The product list supplies the fallback pictures, so a change there rebuilds the lines as
    // well.
    m_subscriptions.push_back(c.listen(inventoryProvider, [this](const auto&) { linesUpdated(); }));
    m_subscriptions.push_back(c.listen(auditDraftsProvider, [this](const auto&) { draftsUpdated(); }));
    m_subscriptions.push_back(c.listen(auditSearchQueryProvider, [this](const QString& text) {
        // setSearchText writes only to the provider, and the text returns through this listener; a
        // repeat of the known text sends no signal.
        if (text == m_search) return;
        m_search = text;
        emit searchTextChanged();
    }));
    m_subscriptions.push_back(c.listen(currencyProvider, [this](const AppCurrency& currency) {
        m_symbol = currencySymbol(currency);
        // The symbol is part of lossesText, whose property is notified by auditChanged.
        emit auditChanged();
    }));
    // State that already exists at this point is read explicitly, so a screen reopened during a
    // count is filled without waiting for the next change. auditUpdated loads the lines too.
    m_symbol = currencySymbol(c.read(currencyProvider));
    m_search = c.read(auditSearchQueryProvider);
    emit searchTextChanged();
    auditUpdated();
    draftsUpdated();
}

void AuditScreenController::setWindowWidth(int width) {
    if (m_width == width) return;
    m_width = width;
    emit windowWidthChanged();
}

QString AuditScreenController::warehouseName() const {
    return m_audit ? m_audit->warehouseName().value_or(QString()) : QString();
}

QString AuditScreenController::progressText() const {
    return QStringLiteral("Прогресс: %1 из %2").arg(checkedCount()).arg(totalCount());
}

QString AuditScreenController::percentText() const {
    return QString::number(percentOf(checkedCount(), totalCount())) + QLatin1Char('%');
}

double AuditScreenController::progress() const {
    return m_audit ? m_audit->progress() : 0.0;
}

QString AuditScreenController::lossesText() const {
    // Without an audit the text is a formatted zero, not an empty string.
    return formatMoney(m_audit ? m_audit->totalShortageValue() : 0.0, MoneyFormat::symbolFirst(m_symbol));
}

void AuditScreenController::auditUpdated() {
    if (!m_container) return;
    m_audit = m_container->read(currentAuditProvider);
    emit auditChanged();
    linesUpdated();
}

void AuditScreenController::linesUpdated() {
    if (!m_container) return;
    QHash<QString, QString> pictures;
    const ProductListState products = m_container->read(inventoryProvider);
    // While the product list has no value this loop sees an empty list: the lines are still shown,
    // only without fallback pictures.
    for (const Product& p : products.valueOr({}))
        if (p.imageUrl() && !p.imageUrl()->isEmpty()) pictures.insert(p.id(), *p.imageUrl());
    m_lines.setLines(m_container->read(filteredAuditItemsProvider), std::move(pictures));
    emit linesChanged();
}

void AuditScreenController::draftsUpdated() {
    if (!m_container) return;
    const AuditListState drafts = m_container->read(auditDraftsProvider);
    // Each call takes a new number, even one that ends up hiding the button. If count 1 is still
    // running when the drafts become empty, this call makes the number 2, and the late callback of
    // 1 is dropped instead of bringing the button back.
    const quint64 read = ++m_resumeRead;
    // A list that is loading or failed hides the resume button just as an empty one does.
    if (drafts.isLoading() || drafts.hasError() || !drafts.hasValue() || drafts.value().isEmpty()) {
        m_resumeId.clear();
        if (!m_resumeText.isEmpty()) {
            m_resumeText.clear();
            emit resumeChanged();
        }
        return;
    }
    const Audit first = drafts.value().first();
    // The list carries no lines: the progress comes from the audit's stored lines.
    tasks().run(lineCountsTask(m_container->read(powerSyncDbProvider), first.id()),
                [this, read, first](LineCounts counts) {
                    if (read != m_resumeRead) return;
                    // Id and label change together, once the counts are in. Until then the
                    // previous pair stays, so resume opens the audit that the button names.
                    m_resumeId = first.id();
                    m_resumeText = resumeLabel(first.createdAt(), counts.checked, counts.total);
                    emit resumeChanged();
                });
}

void AuditScreenController::startAudit() {
    // A second press is ignored until the callback below clears the flag, so two starts cannot
    // overlap.
    if (!m_container || m_starting) return;
    m_starting = true;
    emit busyChanged();
    tasks().run(startTask(m_container->notifier(currentAuditProvider)), [this](bool ok) {
        m_starting = false;
        emit busyChanged();
        // Success needs nothing more here, as the started audit arrives through the listener.
        if (ok) return;
        const AuthState auth = m_container->read(auditSessionProvider);
        showErrorSnackBar(m_container, startFailureText(auth.currentCompany.has_value(),
                                                        auth.selectedWarehouseId.has_value()));
    });
}

void AuditScreenController::resume() {
    if (!m_container || m_resumeId.isEmpty()) return;
    // A failed opening leaves the start view as it was.
    tasks().run(loadTask(m_container->notifier(currentAuditProvider), m_resumeId));
}

void AuditScreenController::setSearchText(const QString& text) {
    if (!m_container) return;
    m_container->setState(auditSearchQueryProvider, text);
}

void AuditScreenController::submitScan(const QString& text) {
    if (!m_container || text.isEmpty()) return;
    tasks().run(scanTask(m_container->notifier(currentAuditProvider), text), [this](std::optional<QString> message) {
        // A returned text is a message to show; none means there is nothing to tell the user.
        if (message) showErrorSnackBar(m_container, *message);
    });
}

void AuditScreenController::saveQuantity(const QString& lineId, const QString& text) {
    if (!m_container) return;
    // An emptied field, or text that is no number, never clears a count.
    const std::optional<int> count = typedCount(text);
    if (!count) return;
    tasks().run(countTask(m_container->notifier(currentAuditProvider), lineId, *count));
}

QVariantMap AuditScreenController::difference(int expected, const QString& text) const {
    // Uses the same parser as saveQuantity, so the row is visible exactly for the texts that would
    // be stored as a count.
    const std::optional<int> typed = typedCount(text);
    if (!typed) return {{"visible", false}, {"text", QString()}, {"kind", QString()}};
    const DifferenceRow row = differenceRow(*typed, expected);
    return {{"visible", true}, {"text", row.text}, {"kind", row.kind}};
}

void AuditScreenController::saveDraft() {
    if (!m_container || !m_audit) return;
    // A saved draft and a cancelled count both leave through afterRelease(false), which refreshes
    // the drafts and shows no message.
    tasks().run(draftTask(m_container->notifier(currentAuditProvider)), [this] { afterRelease(false); });
}

void AuditScreenController::cancelAudit() {
    if (!m_container || !m_audit) return;
    tasks().run(cancelTask(m_container->notifier(currentAuditProvider)), [this] { afterRelease(false); });
}

void AuditScreenController::requestExit() {
    if (m_audit) emit exitRequested();
}

void AuditScreenController::requestComplete() {
    if (!m_audit || m_completing) return;
    // The last argument is allChecked: 18 of 20 gives false, while an audit without lines gives
    // true because 0 >= 0.
    emit completeRequested(m_audit->checkedItems(), m_audit->totalItems(), m_audit->matchCount(),
                           m_audit->surplusCount(), m_audit->shortageCount(),
                           m_audit->checkedItems() >= m_audit->totalItems());
}

void AuditScreenController::confirmComplete() {
    if (!m_container || !m_audit || m_completing) return;
    // Set until the callback runs, which blocks a second confirmation and also keeps
    // requestComplete from opening the dialog again.
    m_completing = true;
    emit busyChanged();
    tasks().run(completeTask(m_container->notifier(currentAuditProvider)), [this](bool ok) {
        // Cleared before the result is looked at, so a failed completion can be tried again.
        m_completing = false;
        emit busyChanged();
        if (ok) {
            afterRelease(true);
            return;
        }
        m_container->invalidate(auditsListProvider);
        showErrorSnackBar(m_container, QStringLiteral("Ошибка при завершении ревизии"));
    });
}

// The product list and the dashboard's figures follow the tables the completion wrote; the audit
// lists are read from the backend and are refreshed here.
void AuditScreenController::afterRelease(bool completed) {
    m_container->invalidate(auditDraftsProvider);
    // Saving a draft or cancelling ends here; the full list and the message about updated stock
    // belong to a completion alone.
    if (!completed) return;
    m_container->invalidate(auditsListProvider);
    showInfoSnackBar(*m_container, QStringLiteral("Ревизия завершена. Остатки обновлены."));
}

}  // namespace velkaro::audit
