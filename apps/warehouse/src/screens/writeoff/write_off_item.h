#pragma once

// The lines of a write-off being prepared on the write-off screen, the cost-visibility rule and the
// texts the posting shows.

#include "models/product.h"
#include "models/write_off.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace velkaro {
struct AuthState;
}

namespace velkaro::writeoff {

// One line; the product is the copy taken when the line was made (its stock bounds the plus button).
struct WriteOffItem {
    explicit WriteOffItem(Product p) : product(std::move(p)) {}

    Product product;
    int quantity = 1;
    WriteOffReason reason = WriteOffReason::damage;
    QString comment;      // as typed, not trimmed
    QStringList photos;   // local paths; evidence only, neither stored nor uploaded

    // A comment beyond white space, or at least one photo.
    bool isValid() const;
    double cost() const { return product.costPrice().value_or(0.0) * quantity; }
};

// Whether costs are shown: the owner (no employee, or the owner's "owner-…" id), or an employee whose
// role holds inventory, dashboard, reports or settings. An employee without a loaded role sees none.
bool isOwner(const AuthState& auth);

double totalCost(const QList<WriteOffItem>& items);
int totalQty(const QList<WriteOffItem>& items);

// "Укажите комментарий или фото для: " and the invalid lines' names; empty when all are valid.
QString invalidLinesMessage(const QList<WriteOffItem>& items);
// The confirmation's text; the amount only for an owner.
QString confirmationText(int lines, bool owner, const QString& symbol, double total);

}  // namespace velkaro::writeoff
