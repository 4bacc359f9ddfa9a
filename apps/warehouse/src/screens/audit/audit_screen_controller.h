#pragma once

// The stock count screen of "/audit". Without a held audit it offers a new count and the most recent
// open one; with one it shows the progress, the four figures, the search-and-scan field, one card per
// line with its count field, and the draft, exit and completion actions. The held audit outlives the
// screen: reopening it during a count shows the count again.

#include "app/screen_controller.h"
#include "models/audit.h"
#include "state/provider.h"
#include "theme/app_theme.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace velkaro::audit {

// The label of the resume button: "Продолжить (dd.MM.yyyy · P%)".
QString resumeLabel(const QDateTime& createdAt, int checked, int total);
// What a start failure says, by what the session lacks.
QString startFailureText(bool hasCompany, bool hasWarehouse);
// The card's difference row for a typed count against the expected quantity: "✓ Совпадает",
// "-4 недостача", "+2 излишек"; kind "match", "shortage" or "surplus".
struct DifferenceRow {
    QString text;
    QString kind;
};
DifferenceRow differenceRow(int typed, int expected);
// A count field's text as a whole number: none when empty or not a number.
std::optional<int> typedCount(const QString& text);

// The line cards, in the filtered order. When the same lines stay in the same order only their
// values change, so a card being typed in keeps its field.
class AuditLineModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, PhotoRole, ExpectedRole, HasCountRole, CountRole };

    explicit AuditLineModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    void setLines(QList<AuditItem> items, QHash<QString, QString> fallbackPictures);
    const QList<AuditItem>& items() const { return m_items; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<AuditItem> m_items;
    QHash<QString, QString> m_fallback;  // product id → its picture in the product list
};

class AuditScreenController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int windowWidth READ windowWidth WRITE setWindowWidth NOTIFY windowWidthChanged)
    Q_PROPERTY(bool narrow READ narrow NOTIFY windowWidthChanged)
    Q_PROPERTY(bool held READ held NOTIFY auditChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // Start view.
    Q_PROPERTY(bool resumeVisible READ resumeVisible NOTIFY resumeChanged)
    Q_PROPERTY(QString resumeText READ resumeText NOTIFY resumeChanged)
    // Count pane.
    Q_PROPERTY(QString warehouseName READ warehouseName NOTIFY auditChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY auditChanged)
    Q_PROPERTY(QString percentText READ percentText NOTIFY auditChanged)
    Q_PROPERTY(double progress READ progress NOTIFY auditChanged)
    Q_PROPERTY(int checkedCount READ checkedCount NOTIFY auditChanged)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY auditChanged)
    Q_PROPERTY(int matchCount READ matchCount NOTIFY auditChanged)
    Q_PROPERTY(int surplusCount READ surplusCount NOTIFY auditChanged)
    Q_PROPERTY(int shortageCount READ shortageCount NOTIFY auditChanged)
    Q_PROPERTY(QString lossesText READ lossesText NOTIFY auditChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged)
    Q_PROPERTY(QAbstractItemModel* lines READ lines CONSTANT)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY linesChanged)
public:
    explicit AuditScreenController(QObject* parent = nullptr);
    ~AuditScreenController() override;

    int windowWidth() const { return m_width; }
    void setWindowWidth(int width);
    bool narrow() const { return m_width > 0 && m_width < AppTheme::mediumWidth(); }
    bool held() const { return m_audit.has_value(); }
    bool busy() const { return m_starting || m_completing; }
    bool resumeVisible() const { return !m_resumeText.isEmpty(); }
    QString resumeText() const { return m_resumeText; }
    QString warehouseName() const;
    QString progressText() const;
    QString percentText() const;
    double progress() const;
    int checkedCount() const { return m_audit ? m_audit->checkedItems() : 0; }
    int totalCount() const { return m_audit ? m_audit->totalItems() : 0; }
    int matchCount() const { return m_audit ? m_audit->matchCount() : 0; }
    int surplusCount() const { return m_audit ? m_audit->surplusCount() : 0; }
    int shortageCount() const { return m_audit ? m_audit->shortageCount() : 0; }
    QString lossesText() const;
    QString searchText() const { return m_search; }
    QAbstractItemModel* lines() { return &m_lines; }
    const AuditLineModel& lineModel() const { return m_lines; }
    int lineCount() const { return m_lines.rowCount(); }

    // Start view.
    Q_INVOKABLE void startAudit();
    Q_INVOKABLE void resume();
    // Count pane: every edit of the search field.
    Q_INVOKABLE void setSearchText(const QString& text);
    // Enter in the search field: the scan runs; the view clears and refocuses the field at once.
    Q_INVOKABLE void submitScan(const QString& text);
    // A card's field left, submitted or confirmed: a whole number is stored, anything else nothing.
    Q_INVOKABLE void saveQuantity(const QString& lineId, const QString& text);
    // The card's live difference row for its field's text: {visible, text, kind}.
    Q_INVOKABLE QVariantMap difference(int expected, const QString& text) const;
    Q_INVOKABLE void saveDraft();
    Q_INVOKABLE void cancelAudit();
    // The back arrow: asks the view for the exit dialog.
    Q_INVOKABLE void requestExit();
    // "Завершить ревизию": asks the view for the completion dialog with its figures.
    Q_INVOKABLE void requestComplete();
    // "Применить": completes once; ignored while a completion runs.
    Q_INVOKABLE void confirmComplete();

signals:
    void windowWidthChanged();
    void auditChanged();
    void linesChanged();
    void busyChanged();
    void resumeChanged();
    void searchTextChanged();
    void exitRequested();
    // allChecked: no amber warning.
    void completeRequested(int checked, int total, int match, int surplus, int shortage, bool allChecked);

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void auditUpdated();
    void linesUpdated();
    void draftsUpdated();
    void afterRelease(bool completed);

    std::vector<vx::Subscription> m_subscriptions;
    AuditLineModel m_lines;
    std::optional<Audit> m_audit;
    QString m_resumeId;
    QString m_resumeText;
    quint64 m_resumeRead = 0;
    QString m_search;
    QString m_symbol;
    int m_width = 0;
    bool m_starting = false;
    bool m_completing = false;
};

}  // namespace velkaro::audit
