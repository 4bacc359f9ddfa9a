/*
 * Keeps a list of discount offers in memory and serves it to the view as maps, each with a ready
 * badge text. The constructor fills the list from the samples; adding, switching and deleting
 * change it in place and emit promosChanged(), which makes the view read promos() again. Calls
 * that change nothing return without the signal. Offers are addressed by their index in the list,
 * so an index is good only until the next deletion before it.
 */
#include "screens/kitchen/kitchen_promos_screen_controller.h"

#include "common/number_input.h"

#include <QDateTime>

namespace velkaro::kitchen {

namespace {

const QString kPercentage = QStringLiteral("percentage");
const QString kFlat = QStringLiteral("flat");

}  // namespace

// The values follow the field order of KitchenPromo, where the code comes before the title;
// reordering the struct would silently swap the texts.
QList<KitchenPromo> samplePromos() {
    return {{QStringLiteral("1"), QStringLiteral("LUNCH20"), QStringLiteral("Обеденная скидка"), 20, kPercentage, true,
             QStringLiteral("Действует на всё меню кухни с 12:00 до 15:00 по будням")},
            {QStringLiteral("2"), QStringLiteral("TRIVO500"), QStringLiteral("Скидка на доставку"), 500, kFlat, true,
             QStringLiteral("Фиксированная скидка 500 ₸ при заказе через доставку Trivo от 5000 ₸")},
            {QStringLiteral("3"), QStringLiteral("WELCOME10"), QStringLiteral("Первый визит"), 10, kPercentage, false,
             QStringLiteral("Приветственная скидка 10% для новых гостей")}};
}

// Whatever is not flat reads as per cent: 20 with "percentage" gives "20%", 500 with "flat" gives
// "500 ₸".
QString promoBadge(const KitchenPromo& promo) {
    return QString::number(promo.discount) + (promo.type == kFlat ? QStringLiteral(" ₸") : QStringLiteral("%"));
}

// The clock is a replaceable function, so setClock() can supply predictable ids.
KitchenPromosScreenController::KitchenPromosScreenController(QObject* parent)
    : ScreenController(parent), m_promos(samplePromos()), m_clock([] { return QDateTime::currentMSecsSinceEpoch(); }) {}

QVariantList KitchenPromosScreenController::promos() const {
    QVariantList out;
    for (const KitchenPromo& p : m_promos)
        out << QVariantMap{{QStringLiteral("id"), p.id},
                           {QStringLiteral("code"), p.code},
                           {QStringLiteral("title"), p.title},
                           {QStringLiteral("discount"), p.discount},
                           {QStringLiteral("type"), p.type},
                           {QStringLiteral("isActive"), p.isActive},
                           {QStringLiteral("description"), p.description},
                           {QStringLiteral("badge"), promoBadge(p)}};
    return out;
}

bool KitchenPromosScreenController::addPromo(const QString& title, const QString& code, const QString& discountText,
                                             const QString& type, const QString& description) {
    if (title.isEmpty() || code.isEmpty() || discountText.isEmpty()) return false;
    // Three outcomes matter below: a number, an empty reading and a refusal. "15" is stored as 15,
    // blanks as 10, and "abc" adds nothing.
    const NumberReading discount = readNumber(discountText, NumberKind::quantity);
    // A field of blanks only gets the default of ten; any other text that is no whole number is refused.
    if (!discount.ok() && !discount.isEmpty()) return false;
    KitchenPromo promo;
    // The id is the clock's reading in decimal, for example "1700000000000", far from the samples'
    // "1" to "3".
    promo.id = QString::number(m_clock());
    promo.title = title.trimmed();
    promo.code = code.trimmed().toUpper();
    promo.discount = discount.ok() ? int(discount.value) : kDefaultDiscount;
    promo.type = type == kFlat ? kFlat : kPercentage;
    promo.isActive = true;
    promo.description = description.trimmed();
    m_promos.append(promo);
    emit promosChanged();
    return true;
}

// Setting the state an offer already has emits nothing, so a switch that writes its value back
// does not trigger another update.
void KitchenPromosScreenController::setActive(int index, bool active) {
    if (index < 0 || index >= m_promos.size() || m_promos[index].isActive == active) return;
    m_promos[index].isActive = active;
    emit promosChanged();
}

// Later offers move up by one: after deleting index 0, the former index 1 is 0.
void KitchenPromosScreenController::deletePromo(int index) {
    if (index < 0 || index >= m_promos.size()) return;
    m_promos.removeAt(index);
    emit promosChanged();
}

}  // namespace velkaro::kitchen
