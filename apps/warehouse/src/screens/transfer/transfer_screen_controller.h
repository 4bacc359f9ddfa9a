#pragma once

// The transfer screen of "/transfer": the top bar's counters, the catalogue of the selected
// warehouse with its scan-or-search field, and the invoice pane (destination, valuation, lines,
// comment, total, sending). The draft and everything the pane edits live in the draft's providers
// and outlive the screen; the screen only shows and forwards.

#include "app/screen_controller.h"
#include "screens/transfer/transfer_screen_models.h"
#include "state/provider.h"
#include "theme/app_theme.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QStringList>

#include <vector>

namespace velkaro::transfer {

class TransferScreenController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    // The window's width; the view keeps it up to date (900 and more: side by side; below 600: compact).
    Q_PROPERTY(int windowWidth READ windowWidth WRITE setWindowWidth NOTIFY windowWidthChanged)
    Q_PROPERTY(bool wide READ wide NOTIFY windowWidthChanged)
    Q_PROPERTY(int incomingCount READ incomingCount NOTIFY countersChanged)
    Q_PROPERTY(int outgoingCount READ outgoingCount NOTIFY countersChanged)
    Q_PROPERTY(int catalogueStatus READ catalogueStatus NOTIFY catalogueChanged)
    Q_PROPERTY(QString catalogueError READ catalogueError NOTIFY catalogueChanged)
    Q_PROPERTY(QAbstractItemModel* products READ products CONSTANT)
    Q_PROPERTY(int productCount READ productCount NOTIFY catalogueChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery NOTIFY catalogueChanged)
    Q_PROPERTY(QAbstractItemModel* lines READ lines CONSTANT)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY draftChanged)
    Q_PROPERTY(int pieceCount READ pieceCount NOTIFY draftChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY draftChanged)
    Q_PROPERTY(QString footerLabel READ footerLabel NOTIFY draftChanged)
    Q_PROPERTY(QString footerAmount READ footerAmount NOTIFY draftChanged)
    Q_PROPERTY(int pricingMode READ pricingMode NOTIFY draftChanged)
    Q_PROPERTY(QString pricingNote READ pricingNote NOTIFY draftChanged)
    Q_PROPERTY(int destinationStatus READ destinationStatus NOTIFY destinationsChanged)
    Q_PROPERTY(QString destinationError READ destinationError NOTIFY destinationsChanged)
    Q_PROPERTY(QStringList destinationNames READ destinationNames NOTIFY destinationsChanged)
    Q_PROPERTY(int destinationIndex READ destinationIndex NOTIFY destinationsChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY canSendChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY canSendChanged)
public:
    enum Status { Loading = 0, Ready = 1, Failed = 2 };
    Q_ENUM(Status)

    explicit TransferScreenController(QObject* parent = nullptr);
    ~TransferScreenController() override;

    int windowWidth() const { return m_width; }
    void setWindowWidth(int width);
    bool wide() const { return m_width >= AppTheme::wideWidth(); }
    int incomingCount() const { return m_incoming; }
    int outgoingCount() const { return m_outgoing; }
    int catalogueStatus() const { return m_catalogueStatus; }
    QString catalogueError() const { return m_catalogueError; }
    QAbstractItemModel* products() { return &m_products; }
    TransferProductModel& productModel() { return m_products; }
    int productCount() const { return int(m_products.products().size()); }
    QString searchQuery() const { return m_search; }
    QAbstractItemModel* lines() { return &m_lines; }
    TransferLineModel& lineModel() { return m_lines; }
    int lineCount() const { return int(m_lines.lines().size()); }
    int pieceCount() const { return m_pieces; }
    QString totalText() const;
    QString footerLabel() const;
    QString footerAmount() const;
    int pricingMode() const { return int(m_mode); }
    QString pricingNote() const;
    int destinationStatus() const { return m_destinationStatus; }
    QString destinationError() const { return m_destinationError; }
    QStringList destinationNames() const;
    int destinationIndex() const;
    bool canSend() const;
    bool sending() const { return m_sending; }

    // Every change of the search field's text.
    Q_INVOKABLE void setSearchQuery(const QString& text);
    // Enter in the search field: the product whose barcode is the trimmed text goes into the draft.
    Q_INVOKABLE void scanOrSearch(const QString& text);
    Q_INVOKABLE void tapProduct(int row);

    // Lines, by row: plus stops at the line's stock; minus at 1 removes the line.
    Q_INVOKABLE void increment(int row);
    Q_INVOKABLE void decrement(int row);
    Q_INVOKABLE void removeLine(int row);

    Q_INVOKABLE void setDestination(int index);
    // 0 cost, 1 selling, 2 simple.
    Q_INVOKABLE void setPricingMode(int mode);
    Q_INVOKABLE void setComment(const QString& text);

    // "Отправить": one send at a time; refused while one runs or when the draft cannot go.
    Q_INVOKABLE void send();

signals:
    void windowWidthChanged();
    void countersChanged();
    void catalogueChanged();
    void draftChanged();
    void destinationsChanged();
    void canSendChanged();
    // The search field is emptied (and, on a wide window, takes the focus again).
    void searchCleared(bool refocus);
    // A send succeeded: the view closes the invoice sheet if it is open.
    void sent();
    // Screenshots of the narrow layout ask for the sheet to be open.
    void sheetRequested();

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void refreshCatalogue();
    void refreshDraft();
    void refreshDestinations();
    void refreshCounters();
    void clearSearch();
    void sendDone(bool ok);

    std::vector<vx::Subscription> m_subscriptions;
    TransferProductModel m_products;
    TransferLineModel m_lines;
    QList<Warehouse> m_destinations;
    std::optional<QString> m_destination;
    TransferPricingMode m_mode = TransferPricingMode::cost;
    double m_total = 0.0;
    int m_pieces = 0;
    int m_width = 0;
    int m_incoming = 0;
    int m_outgoing = 0;
    int m_catalogueStatus = Loading;
    QString m_catalogueError;
    int m_destinationStatus = Loading;
    QString m_destinationError;
    QString m_search;
    QString m_symbol;
    bool m_sending = false;
};

}  // namespace velkaro::transfer
