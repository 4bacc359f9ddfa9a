#pragma once

// The goods receipt screen of "/income": the catalogue (search, scan, sort, product tiles, quick
// creation) and the invoice (lines, comment, totals, posting). Every value lives in the receipt
// draft's state containers; this controller turns them into texts and turns taps into changes.

#include "app/screen_controller.h"
#include "screens/arrival/arrival_screen_models.h"
#include "providers/arrival_provider.h"
#include "screens/arrival/quick_create_controller.h"
#include "screens/arrival/quick_create_requests.h"
#include "state/provider.h"

#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>
#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <vector>

namespace velkaro::arrival {

class ArrivalScreenController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    // The window is at least 900 wide; the view keeps this up to date.
    Q_PROPERTY(bool wide READ wide WRITE setWide NOTIFY wideChanged)
    Q_PROPERTY(int catalogueStatus READ catalogueStatus NOTIFY catalogueChanged)
    Q_PROPERTY(QString catalogueError READ catalogueError NOTIFY catalogueChanged)
    Q_PROPERTY(QAbstractItemModel* products READ products CONSTANT)
    Q_PROPERTY(int productCount READ productCount NOTIFY catalogueChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery NOTIFY searchChanged)
    Q_PROPERTY(int searchType READ searchType NOTIFY searchChanged)
    Q_PROPERTY(QString searchHint READ searchHint NOTIFY searchChanged)
    Q_PROPERTY(QString sortLabel READ sortLabel NOTIFY sortChanged)
    Q_PROPERTY(QVariantList sortItems READ sortItems NOTIFY sortChanged)
    Q_PROPERTY(QAbstractItemModel* lines READ lines CONSTANT)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY draftChanged)
    Q_PROPERTY(QString lineBadge READ lineBadge NOTIFY draftChanged)
    Q_PROPERTY(QString countsText READ countsText NOTIFY draftChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY draftChanged)
    Q_PROPERTY(QString comment READ comment NOTIFY commentChanged)
    Q_PROPERTY(bool posting READ posting NOTIFY postingChanged)
public:
    enum Status { Loading = 0, Ready = 1, Failed = 2 };
    Q_ENUM(Status)

    explicit ArrivalScreenController(QObject* parent = nullptr);
    ~ArrivalScreenController() override;

    bool wide() const { return m_wide; }
    void setWide(bool wide);
    int catalogueStatus() const { return m_catalogueStatus; }
    QString catalogueError() const { return m_catalogueError; }
    QAbstractItemModel* products() { return &m_products; }
    ArrivalProductModel& productModel() { return m_products; }
    int productCount() const { return int(m_products.products().size()); }
    QString searchQuery() const { return m_searchQuery; }
    int searchType() const { return int(m_searchType); }
    QString searchHint() const;
    QString sortLabel() const;
    QVariantList sortItems() const;
    QAbstractItemModel* lines() { return &m_lines; }
    ArrivalLineModel& lineModel() { return m_lines; }
    int lineCount() const { return int(m_lines.lines().size()); }
    QString lineBadge() const;
    QString countsText() const;
    QString totalText() const;
    QString comment() const { return m_comment; }
    bool posting() const;

    // Catalogue
    Q_INVOKABLE void setSearchQuery(const QString& text);
    Q_INVOKABLE void setSearchType(int type);
    Q_INVOKABLE void setSort(int sort);
    // The clear button: empties the search and focuses the field.
    Q_INVOKABLE void clearSearch();
    // Enter in the search field: a code that a catalogue product carries exactly adds that product;
    // anything else becomes the search text.
    Q_INVOKABLE void scanOrSearch(const QString& text);
    // A tap on a tile: one more of that product, then the search field takes the focus.
    Q_INVOKABLE void tapProduct(int row);
    // "Новый товар": quick creation with no code.
    Q_INVOKABLE void createNew();
    // "Создать новый товар" under an empty result: the searched code in barcode mode, no code by name.
    Q_INVOKABLE void createFromSearch();
    // The form for a quick creation, in this screen's scope; owned by this controller.
    Q_INVOKABLE velkaro::arrival::QuickCreateProductController* quickCreateForm();
    // The form closed: with its stored product (created) or without (cancelled).
    Q_INVOKABLE void quickCreateFinished(velkaro::arrival::QuickCreateProductController* form);

    // Invoice
    Q_INVOKABLE void increment(const QString& lineId);
    Q_INVOKABLE void decrement(const QString& lineId);
    Q_INVOKABLE void removeLine(const QString& lineId);
    // Both price fields of a line as typed; an empty or unreadable text keeps that price.
    Q_INVOKABLE void setPrices(const QString& lineId, const QString& costText, const QString& sellingText);
    Q_INVOKABLE void clearInvoice();
    Q_INVOKABLE void setComment(const QString& text);
    // "Провести приход" (fromShortcut false) or F2 (true). Does nothing for an empty invoice or while
    // a posting of this draft runs.
    Q_INVOKABLE void post(bool fromShortcut);

signals:
    void wideChanged();
    void catalogueChanged();
    void searchChanged();
    void sortChanged();
    void draftChanged();
    void commentChanged();
    void postingChanged();
    // The search field takes the focus.
    void focusSearchRequested();
    // The view opens quick creation with this code.
    void quickCreateRequested(const QString& code);
    // Screenshots of the narrow layout ask for the invoice sheet to be open.
    void invoiceSheetRequested();
    // A posting succeeded: the view closes the invoice sheet when asked.
    void posted(bool closeSheet);
    // A posting failed; the message is also shown as an error snack bar.
    void postFailed(const QString& message);

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void refreshCatalogue();
    void refreshDraft();
    void requestFocus();
    void postingDone(bool ok, bool fromShortcut);
    void presentWedgeRequest(QuickCreateRequest* request);
    void openQuickCreate(const QString& code);
    CurrentArrivalNotifier* draft() const;

    std::vector<vx::Subscription> m_subscriptions;
    std::shared_ptr<QuickCreateRequests> m_requests;  // kept: the scope may go first at shutdown
    ArrivalProductModel m_products;
    ArrivalLineModel m_lines;
    bool m_wide = false;
    int m_catalogueStatus = Loading;
    QString m_catalogueError;
    QList<Product> m_allProducts;
    QString m_searchQuery;
    SearchType m_searchType = SearchType::name;
    ArrivalSortType m_sort = ArrivalSortType::name;
    QString m_comment;
    QString m_symbol;
    int m_units = 0;
    double m_total = 0;
    bool m_posting = false;
    QPointer<QuickCreateProductController> m_form;
    QPointer<QuickCreateRequest> m_wedgeRequest;  // the request the open form answers, if any
};

}  // namespace velkaro::arrival
