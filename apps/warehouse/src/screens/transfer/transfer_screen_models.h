#pragma once

// The rows the transfer screen shows: the catalogue's tiles, the draft's lines, the cards of the
// incoming and outgoing tabs and the lines of the acceptance count.

#include "models/product.h"
#include "models/transfer.h"
#include "providers/transfer_provider.h"
#include "screens/common/product_tile_model.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>

namespace velkaro::transfer {

// "\"name\" — нет в наличии": a product that cannot be added (no stock, or its line at the stock).
QString outOfStockText(const QString& productName);
// The line's unit price as its row shows it under the mode.
QString unitPriceText(const Product& product, TransferPricingMode mode, const QString& symbol);
// "... ещё N позиций" for a card of more than three lines; empty otherwise.
QString moreLinesText(int lines);

class TransferProductModel : public velkaro::ProductTiles<QList<Product>> {
public:
    explicit TransferProductModel(QObject* parent = nullptr);
};

// The draft's lines. Only values changed (same products in the same order): rows updated in place.
class TransferLineModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, DetailRole, QuantityRole };

    explicit TransferLineModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    void setLines(QList<TransferItemDraft> lines, TransferPricingMode mode, QString symbol);
    const QList<TransferItemDraft>& lines() const { return m_lines; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<TransferItemDraft> m_lines;
    TransferPricingMode m_mode = TransferPricingMode::cost;
    QString m_symbol;
};

// The cards of one tab: incoming ("От: ", the status pill) or outgoing ("Куда: ", always "Ожидает").
class TransferCardModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TitleRole = Qt::UserRole + 1, SenderRole, StatusRole, CommentRole, LinesRole, MoreRole };

    explicit TransferCardModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    void setTransfers(QList<Transfer> transfers, bool outgoing);
    const QList<Transfer>& transfers() const { return m_transfers; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    bool m_outgoing = false;
    QList<Transfer> m_transfers;
};

// The lines of the acceptance dialog with the received counts, kept by product.
class AcceptLineModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { NameRole = Qt::UserRole + 1, SentTextRole, CountRole, FullRole };

    explicit AcceptLineModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    // Counts start at each line's quantity sent (lines of one product share one count).
    void reset(QList<TransferItem> lines);
    // Within 0 .. the row's quantity sent; at the bound nothing changes.
    void step(int row, int delta);
    const QHash<QString, int>& counts() const { return m_counts; }
    int countAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<TransferItem> m_lines;
    QHash<QString, int> m_counts;
};

}  // namespace velkaro::transfer
