#pragma once

// The stock count being held and the audit lists. The held audit lives for the whole run: leaving the
// audit screen or choosing another warehouse keeps it. The lists of the company's audits and of its
// open audits (drafts and audits in progress) reload on every change of the backend's audits and
// read the company and warehouse current at each load.
//
// What a completion changes elsewhere reaches it by itself: the product list and the dashboard's
// figures follow the local tables the completion writes (products, audits, audit_items).

#include "app/task_runner.h"
#include "data/audit_repository.h"
#include "models/audit.h"
#include "providers/auth_provider.h"
#include "providers/inventory_provider.h"
#include "state/async_value.h"
#include "state/provider.h"

#include <qcorotask.h>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velkaro {

// The session as the audits read it (company, warehouse, employee) when an operation or a load runs.
inline const vx::Provider<AuthState> auditSessionProvider{"auditSession",
                                                          [](vx::Ref& ref) { return ref.watch(authProvider); }};

class CurrentAuditNotifier : public vx::Notifier<std::optional<Audit>> {
public:
    // Reads the session and the repository from `container` when an operation runs.
    explicit CurrentAuditNotifier(vx::ProviderContainer* container);

    // A new audit of the selected warehouse (else the first available one, else the company's first
    // local warehouse) is held. False when there is no company or warehouse, or creating it fails.
    QCoro::Task<bool> startAudit();
    // A stored audit with its lines is held (a draft goes back in progress first, the movements are
    // recounted). False when it is unknown or reading fails.
    QCoro::Task<bool> loadAudit(QString auditId);
    // One more piece on the first line whose barcode is exactly the code; none on success, else the
    // text to show.
    QCoro::Task<std::optional<QString>> scanBarcode(QString code);
    QCoro::Task<> setActualQuantity(QString lineId, int count);
    // Both release the held audit once stored; a failing write keeps it held and throws.
    QCoro::Task<> saveDraft();
    QCoro::Task<> cancelAudit();
    // True when completed (the audit is released); false keeps it held as it was.
    QCoro::Task<bool> completeAudit();
    // The held audit read again (none when its local row is gone).
    QCoro::Task<> refresh();

    static QString noAuditText() { return QStringLiteral("Нет активной ревизии"); }
    static QString notFoundText() { return QStringLiteral("Товар не найден в ревизии"); }

private:
    void hold(std::optional<Audit> audit);

    vx::ProviderContainer* m_container;
    // Bumped by every change of what is held, so an older read never overwrites a newer one.
    quint64 m_generation = 0;
};

using AuditListState = vx::AsyncValue<QList<Audit>>;

// The company and warehouse a list reads for.
struct AuditListSession {
    std::optional<QString> companyId;
    std::optional<QString> warehouseId;
};

class AuditListNotifier : public vx::Notifier<AuditListState> {
public:
    enum class Kind { All, Drafts };
    // Starts its first load and subscribes (when there is a company) at once.
    AuditListNotifier(Kind kind, std::shared_ptr<AuditRepository> repository,
                      std::function<AuditListSession()> session, TableChangeSource changes);
    ~AuditListNotifier() override;

    // Loading, then the list or the error. Never throws.
    QCoro::Task<> load();
    bool isSubscribed() const { return m_subscribed; }

private:
    Kind m_kind;
    std::shared_ptr<AuditRepository> m_repository;
    std::function<AuditListSession()> m_session;
    vx::Subscription m_subscription;
    bool m_subscribed = false;
    TaskRunner m_tasks;  // the tasks this object starts
};

using AuditsListNotifier = AuditListNotifier;
using AuditDraftsNotifier = AuditListNotifier;

enum class AuditFilter { all, match, surplus, shortage, unchecked };

extern const vx::NotifierProvider<CurrentAuditNotifier> currentAuditProvider;
extern const vx::NotifierProvider<AuditListNotifier> auditsListProvider;
extern const vx::NotifierProvider<AuditListNotifier> auditDraftsProvider;
extern const vx::StateProvider<QString> auditSearchQueryProvider;
extern const vx::StateProvider<AuditFilter> auditFilterProvider;
// The held audit's lines in their order, kept by the search text (lower-cased, trimmed: in the name
// or SKU in any case, in the barcode as typed) and the filter.
extern const vx::Provider<QList<AuditItem>> filteredAuditItemsProvider;

// The lines kept by the search text and the filter.
QList<AuditItem> filterAuditItems(const QList<AuditItem>& items, const QString& search, AuditFilter filter);

}  // namespace velkaro
