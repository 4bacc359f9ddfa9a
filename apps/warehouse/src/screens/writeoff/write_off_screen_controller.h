#pragma once

// The write-off screen of "/write-offs": the catalogue of the selected warehouse (search, tiles), the
// lines being prepared (quantity, reason, comment, photos) and the posting with its check and its
// confirmation. The lines and the search live only as long as the screen.

#include "app/screen_controller.h"
#include "providers/auth_provider.h"
#include "screens/writeoff/write_off_item.h"
#include "screens/writeoff/write_off_screen_models.h"
#include "state/provider.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QVariantList>

#include <vector>

namespace velkaro::writeoff {

class WriteOffScreenController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    // The window's width; the view keeps it up to date (900 and more: side pane; below 600: narrow).
    Q_PROPERTY(int windowWidth READ windowWidth WRITE setWindowWidth NOTIFY windowWidthChanged)
    Q_PROPERTY(int catalogueStatus READ catalogueStatus NOTIFY catalogueChanged)
    Q_PROPERTY(QString catalogueError READ catalogueError NOTIFY catalogueChanged)
    Q_PROPERTY(QAbstractItemModel* products READ products CONSTANT)
    Q_PROPERTY(int productCount READ productCount NOTIFY catalogueChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery NOTIFY catalogueChanged)
    Q_PROPERTY(QAbstractItemModel* lines READ lines CONSTANT)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY linesChanged)
    Q_PROPERTY(int totalQty READ totalQty NOTIFY linesChanged)
    Q_PROPERTY(QString totalCostText READ totalCostText NOTIFY linesChanged)
    Q_PROPERTY(QString lineBadge READ lineBadge NOTIFY linesChanged)
    Q_PROPERTY(QString postButtonText READ postButtonText NOTIFY linesChanged)
    Q_PROPERTY(bool owner READ owner NOTIFY ownerChanged)
    Q_PROPERTY(bool posting READ posting NOTIFY postingChanged)
    Q_PROPERTY(QVariantList reasons READ reasons CONSTANT)
public:
    enum Status { Loading = 0, Ready = 1, Failed = 2 };
    Q_ENUM(Status)

    explicit WriteOffScreenController(QObject* parent = nullptr);
    ~WriteOffScreenController() override;

    int windowWidth() const { return m_width; }
    void setWindowWidth(int width);
    int catalogueStatus() const { return m_catalogueStatus; }
    QString catalogueError() const { return m_catalogueError; }
    QAbstractItemModel* products() { return &m_products; }
    WriteOffProductModel& productModel() { return m_products; }
    int productCount() const { return int(m_products.products().size()); }
    QString searchQuery() const { return m_search; }
    QAbstractItemModel* lines() { return &m_lineModel; }
    const QList<WriteOffItem>& items() const { return m_items; }
    int lineCount() const { return int(m_items.size()); }
    int totalQty() const;
    QString totalCostText() const;
    QString lineBadge() const;
    QString postButtonText() const;
    bool owner() const { return m_owner; }
    bool posting() const { return m_posting; }
    QVariantList reasons() const;

    // Catalogue: the text is kept lower-cased, not trimmed.
    Q_INVOKABLE void setSearchQuery(const QString& text);
    // A tile tap: one more of that product while below the stock the catalogue shows now; a new line
    // only for a product in stock.
    Q_INVOKABLE void tapProduct(int row);

    // Lines, by row.
    Q_INVOKABLE void removeLine(int row);
    // Up to the stock the line's product had when the line was made.
    Q_INVOKABLE void increment(int row);
    // Down to 1.
    Q_INVOKABLE void decrement(int row);
    Q_INVOKABLE void setReason(int row, int reasonIndex);
    Q_INVOKABLE void setComment(int row, const QString& text);
    // The files the dialog returned, in its order; remembered as picked here.
    Q_INVOKABLE void addPhotos(int row, const QList<QUrl>& files);
    Q_INVOKABLE void removePhoto(int row, int photo);
    // "Очистить": every line, without a question.
    Q_INVOKABLE void clearLines();

    // "Списать (N поз.)": checks the lines and asks for confirmation (confirmRequested). Ignored while
    // a confirmation is open or a posting runs.
    Q_INVOKABLE void requestWriteOff();
    // The dialog's "Списать": posts once; a second press, or one without an open confirmation, does
    // nothing.
    Q_INVOKABLE void confirmWriteOff();
    // The dialog closed any other way.
    Q_INVOKABLE void cancelWriteOff();

signals:
    void windowWidthChanged();
    void catalogueChanged();
    void linesChanged();
    void ownerChanged();
    void postingChanged();
    void confirmRequested(const QString& title, const QString& text);
    // A posting succeeded; the view closes the sheet when asked (below 600 wide).
    void posted(bool closeSheet);
    // Screenshots of the narrow layout ask for the sheet to be open.
    void sheetRequested();

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void refreshCatalogue();
    void linesEdited(bool structure);
    void postingDone(bool ok, const QString& refusal);
    bool validRow(int row) const { return row >= 0 && row < m_items.size(); }

    std::vector<vx::Subscription> m_subscriptions;
    WriteOffProductModel m_products;
    WriteOffLineModel m_lineModel;
    QList<WriteOffItem> m_items;
    QList<Product> m_all;
    int m_width = 0;
    int m_catalogueStatus = Loading;
    QString m_catalogueError;
    QString m_search;
    QString m_symbol;
    bool m_owner = false;
    bool m_confirming = false;
    bool m_posting = false;
};

}  // namespace velkaro::writeoff
