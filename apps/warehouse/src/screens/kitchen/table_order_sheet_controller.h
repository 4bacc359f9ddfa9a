#pragma once

// The order sheet of one table, opened from the waiter terminal: the dishes of the menu, the order's
// lines, the comment, and the three actions — send to the kitchen, cancel, take payment. Every write
// goes through the sales store's table-order operations; one action runs at a time.

#include "app/screen_controller.h"
#include "data/sqlite_connection.h"
#include "models/product.h"
#include "state/provider.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

namespace velkaro::kitchen {

// One line of the sheet.
struct TableOrderLine {
    QString id;  // the dish's id
    QString name;
    int quantity = 1;
    double price = 0.0;
    double costPrice = 0.0;
    bool operator==(const TableOrderLine&) const = default;
};

class TableOrderSheetController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the waiter terminal")
    Q_PROPERTY(QString tableLabel READ tableLabel CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool hasOrder READ hasOrder CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(int dishesStatus READ dishesStatus NOTIFY changed)
    Q_PROPERTY(QString dishesError READ dishesError NOTIFY changed)
    Q_PROPERTY(QVariantList dishes READ dishes NOTIFY changed)
    Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(QString comment READ comment WRITE setComment NOTIFY commentChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    Q_PROPERTY(bool canCancel READ canCancel NOTIFY changed)
    Q_PROPERTY(bool canPay READ canPay NOTIFY changed)
    Q_PROPERTY(QString payHint READ payHint NOTIFY changed)
    Q_PROPERTY(QString paymentAmountText READ paymentAmountText NOTIFY changed)
public:
    enum Status { Loading = 0, Ready = 1, Failed = 2 };
    Q_ENUM(Status)

    static inline const QString kUnsentHint = QStringLiteral("Сначала отправьте заказ на кухню");

    // `order`: the table's active order as the terminal's query delivered it, or none for a free table.
    TableOrderSheetController(vx::ProviderContainer* container, QString tableLabel, std::optional<Row> order,
                              QObject* parent = nullptr);
    ~TableOrderSheetController() override;

    QString tableLabel() const { return m_label; }
    QString title() const { return QStringLiteral("Заказ: ") + m_label; }
    bool hasOrder() const { return m_order.has_value(); }
    bool busy() const { return m_busy; }
    int dishesStatus() const { return m_dishesStatus; }
    QString dishesError() const { return m_dishesError; }
    // The dishes on the menu, each {id, name, priceText}.
    QVariantList dishes() const;
    // Each {name, detailText, quantity}.
    QVariantList lines() const;
    const QList<TableOrderLine>& orderLines() const { return m_lines; }
    double total() const;
    QString totalText() const;
    QString comment() const { return m_comment; }
    void setComment(const QString& text);
    bool canSend() const { return !m_busy && !m_lines.isEmpty(); }
    bool canCancel() const { return !m_busy && hasOrder(); }
    // Paying is offered only for the lines last sent: those are what the completion takes stock for.
    bool canPay() const { return !m_busy && hasOrder() && !unsent(); }
    bool unsent() const { return m_lines != m_stored; }
    QString payHint() const { return hasOrder() && unsent() ? kUnsentHint : QString(); }
    QString paymentAmountText() const;

    Q_INVOKABLE void addDish(int index);
    Q_INVOKABLE void changeQuantity(int line, int change);
    // "На кухню".
    Q_INVOKABLE void send();
    // "Да, отменить" in the confirmation.
    Q_INVOKABLE void cancelOrder();
    // "Завершить оплату" with "cash", "card" or "qr".
    Q_INVOKABLE void pay(const QString& method);

signals:
    void changed();
    void commentChanged();
    // The order was sent, cancelled or paid: the sheet closes.
    void closeRequested();
    // "Ошибка проведения" with the store's text.
    void paymentFailed(const QString& message);

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void refreshDishes();
    void setBusy(bool busy);

    QString m_label;
    std::optional<Row> m_order;
    QString m_comment;
    QList<TableOrderLine> m_lines;
    QList<TableOrderLine> m_stored;  // the lines last sent, as stored
    QList<Product> m_menu;
    QString m_symbol;
    int m_dishesStatus = Loading;
    QString m_dishesError;
    bool m_busy = false;
    std::vector<vx::Subscription> m_subscriptions;
};

}  // namespace velkaro::kitchen
