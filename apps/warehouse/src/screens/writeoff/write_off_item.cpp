/*
 * Works out whether write-off lines are complete, what they add up to and how the confirmation
 * reads. The functions get what they need as arguments and change none of it.
 */
#include "screens/writeoff/write_off_item.h"

#include "common/counted_noun.h"
#include "common/money.h"
#include "models/receipt.h"
#include "providers/auth_provider.h"
#include "screens/common/picked_photos.h"


namespace velkaro::writeoff {

bool WriteOffItem::isValid() const {
    return !comment.trimmed().isEmpty() || !photos.isEmpty();
}

bool isOwner(const AuthState& auth) {
    // The null test comes first, so the id is read just when there is an employee.
    if (!auth.currentEmployee || auth.currentEmployee->id().startsWith(QLatin1String("owner-"))) return true;
    for (const char* key : {"inventory", "dashboard", "reports", "settings"})
        if (auth.hasPermission(QString::fromLatin1(key))) return true;
    return false;
}

// A product without a cost price counts as zero: 3 pieces at 100 and 2 unpriced pieces give 300.
double totalCost(const QList<WriteOffItem>& items) {
    double total = 0.0;
    for (const WriteOffItem& i : items) total += i.cost();
    return total;
}

int totalQty(const QList<WriteOffItem>& items) {
    int total = 0;
    for (const WriteOffItem& i : items) total += i.quantity;
    return total;
}

QString invalidLinesMessage(const QList<WriteOffItem>& items) {
    QStringList names;
    for (const WriteOffItem& i : items)
        if (!i.isValid()) names << i.product.name();
    if (names.isEmpty()) return {};
    return QStringLiteral("Укажите комментарий или фото для: ") + names.join(QStringLiteral(", "));
}

// `lines` counts positions, not pieces: two lines of 3 pieces each are announced as 2. Verb and
// noun both follow that count.
QString confirmationText(int lines, bool owner, const QString& symbol, double total) {
    const QString verb = countForm(lines) == CountForm::one ? QStringLiteral("Будет списана ")
                                                            : QStringLiteral("Будет списано ");
    QString text = verb + countedNoun(lines, nouns::position);
    if (owner) text += QStringLiteral(" на сумму ") + formatMoney(total, MoneyFormat::symbolFirst(symbol));
    return text + QStringLiteral(".\n\nЭто действие нельзя отменить.");
}

}  // namespace velkaro::writeoff
