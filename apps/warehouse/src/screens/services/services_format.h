#pragma once

// Texts and links of the services screen that do not depend on the screen's state.

#include "models/service.h"
#include "models/service_request.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>

namespace velkaro::services {

// How long ago a request came: "12 мин назад", "5 ч назад", "Вчера", else its day and month ("5.03").
// A time ahead of `now` (a clock that runs fast) counts as just now.
QString requestAge(const QDateTime& createdAt, const QDateTime& now);

// The "tel:" link of a phone text: only digits, "+", blanks, brackets and "-" are kept, so no other
// scheme, host or query can ride in on it. Invalid (empty) when no digit is left.
QUrl telUrl(const QString& phone);

// A service's card as the catalogue shows it.
QVariantMap serviceCard(const Service& service, const std::function<QString(double)>& formatPrice);

// A request's card: its texts, its status look and the moves its status offers.
QVariantMap requestCard(const ServiceRequest& request, const QDateTime& now, bool busy);

}  // namespace velkaro::services
