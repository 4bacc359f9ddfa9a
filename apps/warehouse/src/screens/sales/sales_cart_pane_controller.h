#pragma once

// The receipt side of the point of sale: the cart's lines, the client and the sale on debt, the
// comment and photos, the whole-receipt discount, the payment method with the cash received and its
// change, and the start of the checkout. Everything it shows lives in the cart's providers; the
// pickers' search texts live here while a picker is open.

#include "app/screen_controller.h"
#include "models/cart.h"
#include "models/client.h"
#include "models/payment_method.h"
#include "providers/client_discount_settings_provider.h"
#include "screens/sales/checkout.h"
#include "screens/sales/receipt_dialog_controller.h"
#include "screens/sales/sales_models.h"
#include "state/provider.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

#include <optional>
#include <vector>

namespace velkaro::sales {

// "cash", or a name that in lower case contains "наличные".
bool isCashLike(const PaymentMethod& method);
// The received field's text: a finite number of at least 0 (a comma or a point); none otherwise.
std::optional<double> readReceived(const QString& text);
// The discount dialog's text: a finite number above 0 (a comma or a point); none otherwise.
std::optional<double> readDiscount(const QString& text);

struct ChangeBox {
    enum Kind { Neutral = 0, Change = 1, Debt = 2 };
    QString label;  // "Сдача" or "В долг"
    double amount = 0;
    Kind kind = Neutral;
};
// What the change box shows for the amount received (none counts as 0) and the total to pay.
ChangeBox changeBox(std::optional<double> received, double total);
// The discount button's label for the discount in force, the client and the automatic percentages.
QString discountLabel(const std::optional<Discount>& discount, const std::optional<Client>& client,
                      const ClientDiscountSettings& settings);

class SalesCartPaneController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int lineCount READ lineCount NOTIFY cartChanged)
    Q_PROPERTY(QString lineCountText READ lineCountText NOTIFY cartChanged)
    Q_PROPERTY(QAbstractItemModel* lines READ lines CONSTANT)
    Q_PROPERTY(QString subtotalLabel READ subtotalLabel NOTIFY cartChanged)
    Q_PROPERTY(QString subtotalText READ subtotalText NOTIFY cartChanged)
    Q_PROPERTY(QString discountLabel READ discountLabelText NOTIFY cartChanged)
    // "- <amount>" while the discount takes something off, else empty.
    Q_PROPERTY(QString discountAmountText READ discountAmountText NOTIFY cartChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY cartChanged)
    Q_PROPERTY(bool hasClient READ hasClient NOTIFY clientChanged)
    Q_PROPERTY(QString clientName READ clientName NOTIFY clientChanged)
    Q_PROPERTY(QString clientTypeText READ clientTypeText NOTIFY clientChanged)
    Q_PROPERTY(bool debt READ debt NOTIFY clientChanged)
    Q_PROPERTY(QString debtSubtitle READ debtSubtitle NOTIFY clientChanged)
    Q_PROPERTY(bool hasComment READ hasComment NOTIFY orderChanged)
    Q_PROPERTY(bool hasPhotos READ hasPhotos NOTIFY orderChanged)
    // {id, name, hasQr, qrUrl, selected} per offered method.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY paymentChanged)
    Q_PROPERTY(bool showReceived READ showReceived NOTIFY paymentChanged)
    Q_PROPERTY(QString receivedLabel READ receivedLabel NOTIFY paymentChanged)
    Q_PROPERTY(QString changeLabel READ changeLabel NOTIFY changeBoxChanged)
    Q_PROPERTY(QString changeText READ changeText NOTIFY changeBoxChanged)
    Q_PROPERTY(int changeKind READ changeKind NOTIFY changeBoxChanged)
    Q_PROPERTY(bool processing READ processing NOTIFY processingChanged)
    Q_PROPERTY(QString symbol READ symbol NOTIFY cartChanged)
    // Pickers: Loading, Ready or Failed, the message in place of the list, the rows.
    Q_PROPERTY(int clientsStatus READ clientsStatus NOTIFY clientsChanged)
    Q_PROPERTY(QString clientsMessage READ clientsMessage NOTIFY clientsChanged)
    Q_PROPERTY(QAbstractItemModel* clients READ clients CONSTANT)
    Q_PROPERTY(int executorsStatus READ executorsStatus NOTIFY executorsChanged)
    Q_PROPERTY(QString executorsMessage READ executorsMessage NOTIFY executorsChanged)
    Q_PROPERTY(QAbstractItemModel* executors READ executors CONSTANT)
    // The receipt of the last sale posted here, or null.
    Q_PROPERTY(velkaro::sales::ReceiptDialogController* receiptDialog READ receiptDialog NOTIFY receiptReady)
public:
    enum Status { Loading = 0, Ready = 1, Failed = 2 };
    Q_ENUM(Status)

    explicit SalesCartPaneController(QObject* parent = nullptr);
    ~SalesCartPaneController() override;

    int lineCount() const { return int(m_lines.lines().size()); }
    QString lineCountText() const;
    QAbstractItemModel* lines() { return &m_lines; }
    SalesCartLineModel& lineModel() { return m_lines; }
    QString subtotalLabel() const;
    QString subtotalText() const;
    QString discountLabelText() const;
    QString discountAmountText() const;
    QString totalText() const;
    bool hasClient() const { return m_client.has_value(); }
    QString clientName() const;
    QString clientTypeText() const;
    bool debt() const { return m_debt; }
    QString debtSubtitle() const;
    bool hasComment() const { return !m_comment.isEmpty(); }
    bool hasPhotos() const { return !m_photos.isEmpty(); }
    QVariantList chips() const;
    bool showReceived() const;
    QString receivedLabel() const;
    QString changeLabel() const { return m_change.label; }
    QString changeText() const;
    int changeKind() const { return int(m_change.kind); }
    bool processing() const { return m_processing; }
    QString symbol() const { return m_symbol; }
    int clientsStatus() const { return m_clientsStatus; }
    QString clientsMessage() const { return m_clientsMessage; }
    QAbstractItemModel* clients() { return &m_clients; }
    PickerPersonModel& clientModel() { return m_clients; }
    int executorsStatus() const { return m_executorsStatus; }
    QString executorsMessage() const { return m_executorsMessage; }
    QAbstractItemModel* executors() { return &m_executors; }
    PickerPersonModel& executorModel() { return m_executors; }
    const QList<PaymentMethod>& offeredMethods() const { return m_methods; }

    // Header
    Q_INVOKABLE void saveDraft();
    // Empties the cart, the discount, the comment, the photos and the cash received; the client, the
    // sale on debt and the payment method stay.
    Q_INVOKABLE void clearCart();
    // Lines
    Q_INVOKABLE void increment(const QString& key);
    Q_INVOKABLE void decrement(const QString& key);
    Q_INVOKABLE void removeLine(const QString& key);
    Q_INVOKABLE void clearExecutor(const QString& key);
    // The executor picker: its search text, and a tap on one of its rows for the line.
    Q_INVOKABLE void setExecutorQuery(const QString& query);
    Q_INVOKABLE void chooseExecutor(const QString& key, int row);
    // Client
    Q_INVOKABLE void setClientQuery(const QString& query);
    Q_INVOKABLE void chooseClient(int row);
    Q_INVOKABLE void clearClient();
    Q_INVOKABLE void setDebt(bool on);
    // Comment and photos (file URLs from the file dialog).
    Q_INVOKABLE void setComment(const QString& text);
    Q_INVOKABLE void addPhotos(const QList<QUrl>& files);
    // Payment
    Q_INVOKABLE void tapChip(const QString& methodId);
    Q_INVOKABLE void setReceived(const QString& text);
    // The discount dialog: 0 for a percentage, 1 for a fixed sum.
    Q_INVOKABLE void applyDiscount(int type, const QString& text);
    Q_INVOKABLE void removeDiscount();
    // "Оплатить": posts the cart as one sale; one checkout at a time.
    Q_INVOKABLE void completeSale();
    // The receipt of the last sale this pane posted.
    const std::optional<ReceiptHandover>& receipt() const { return m_receipt; }
    ReceiptDialogController* receiptDialog() const { return m_receiptDialog; }

signals:
    void cartChanged();
    void clientChanged();
    void orderChanged();
    void paymentChanged();
    void changeBoxChanged();
    void processingChanged();
    void clientsChanged();
    void executorsChanged();
    // A chip of a method with a QR image was tapped: the view shows its QR dialog.
    void qrRequested(const QString& name, const QString& url);
    // A sale was posted: its receipt is ready to be shown.
    void receiptReady();

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void refreshCart();
    void refreshClient();
    void refreshPayment();
    void refreshChange();
    void refreshClients();
    void refreshExecutors();
    void checkoutDone(ReceiptHandover receipt, const QString& saleId);

    std::vector<vx::Subscription> m_subscriptions;
    SalesCartLineModel m_lines;
    PickerPersonModel m_clients;
    PickerPersonModel m_executors;
    CartSummary m_summary;
    std::optional<Client> m_client;
    ClientDiscountSettings m_settings;
    bool m_debt = false;
    QString m_comment;
    QStringList m_photos;
    QList<PaymentMethod> m_methods;
    QString m_method;
    std::optional<double> m_received;
    ChangeBox m_change;
    bool m_processing = false;
    QString m_symbol;
    QString m_clientQuery;
    QString m_executorQuery;
    QList<Client> m_clientRows;
    int m_clientsStatus = Loading;
    QString m_clientsMessage;
    int m_executorsStatus = Loading;
    QString m_executorsMessage;
    std::optional<ReceiptHandover> m_receipt;
    ReceiptDialogController* m_receiptDialog = nullptr;
};

}  // namespace velkaro::sales
