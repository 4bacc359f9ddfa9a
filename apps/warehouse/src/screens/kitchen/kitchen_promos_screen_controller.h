#pragma once

// "Акции & Промокоды": the café's offers with a discount, a code word and conditions, each switched on
// or off. The list lives with the screen: it starts from three samples each time the screen opens and
// changes last until the screen is left. Nothing is stored and nothing applies the offers.

#include "app/screen_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>

namespace velkaro::kitchen {

struct KitchenPromo {
    QString id;
    QString code;
    QString title;
    int discount = 0;
    QString type;  // "percentage" or "flat"
    bool isActive = true;
    QString description;
};

// The three offers a screen starts with, the third switched off.
QList<KitchenPromo> samplePromos();
// The discount as its badge shows it: "20%" or "500 ₸".
QString promoBadge(const KitchenPromo& promo);

class KitchenPromosScreenController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    // id, code, title, discount, type, isActive, description, badge
    Q_PROPERTY(QVariantList promos READ promos NOTIFY promosChanged)
public:
    static constexpr int kDefaultDiscount = 10;

    explicit KitchenPromosScreenController(QObject* parent = nullptr);

    QVariantList promos() const;
    const QList<KitchenPromo>& list() const { return m_promos; }

    // Appends a switched-on offer and answers true; false, adding nothing, while the title, the code
    // or the discount is empty, or when the discount is not a whole number. Title, code and conditions
    // are trimmed and the code upper-cased; an unknown type counts as per cent.
    Q_INVOKABLE bool addPromo(const QString& title, const QString& code, const QString& discountText,
                              const QString& type, const QString& description);
    Q_INVOKABLE void setActive(int index, bool active);
    Q_INVOKABLE void deletePromo(int index);

    // Where a new offer's id (milliseconds since the epoch) comes from.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

signals:
    void promosChanged();

protected:
    void attached(vx::ProviderContainer*) override {}

private:
    QList<KitchenPromo> m_promos;
    std::function<qint64()> m_clock;
};

}  // namespace velkaro::kitchen
