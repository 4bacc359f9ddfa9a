/*
 * Turns services, requests, times and phone texts into the maps, strings and links the view shows.
 * What varies comes from the caller: requestCard() is given the clock and the busy flag, and
 * serviceCard() the price format. requestCard() leaves the age to requestAge(), while telUrl()
 * works on its own when a phone is opened.
 */
#include "screens/services/services_format.h"

#include "providers/currency_provider.h"

#include <QRegularExpression>

namespace velkaro::services {

QString requestAge(const QDateTime& createdAt, const QDateTime& now) {
    const qint64 seconds = std::max<qint64>(0, createdAt.secsTo(now));
    // Units are cut down, not rounded: 3599 seconds give 59 minutes, 3600 give 60 and so 1 hour.
    const qint64 minutes = seconds / 60;
    if (minutes < 60) return QString::number(minutes) + QStringLiteral(" мин назад");
    const qint64 hours = minutes / 60;
    if (hours < 24) return QString::number(hours) + QStringLiteral(" ч назад");
    // Covers 24 to 47 full hours: 47 / 24 is 1, while 48 / 24 is 2 and goes on to the date.
    // Elapsed time decides, not the calendar day.
    if (hours / 24 == 1) return QStringLiteral("Вчера");
    const QDate day = createdAt.date();
    return QString::number(day.day()) + QLatin1Char('.') + QStringLiteral("%1").arg(day.month(), 2, 10, QLatin1Char('0'));
}

QUrl telUrl(const QString& phone) {
    static const QRegularExpression other(QStringLiteral("[^0-9+ ()\\-]"));
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    // The text "12-34 доб. 5" keeps digits, dash and blanks and loses the letters and the dot. A
    // lone "+" has no digit and gives an empty URL, which callPhone() does not open.
    QString kept = phone;
    kept.remove(other);
    kept = kept.trimmed();
    if (!kept.contains(digit)) return {};
    QUrl url;
    url.setScheme(QStringLiteral("tel"));
    url.setPath(kept);
    return url;
}

QVariantMap serviceCard(const Service& service, const std::function<QString(double)>& formatPrice) {
    const QString photo = service.imageUrl().value_or(QString());
    // A missing text and an empty one are treated alike, so the card shows the placeholder for
    // both.
    const bool hasCategory = service.category() && !service.category()->isEmpty();
    const bool hasDescription = service.description() && !service.description()->isEmpty();
    return {{"id", service.id()},
            {"name", service.name()},
            {"categoryText", hasCategory ? *service.category() : QStringLiteral("Без категории")},
            {"descriptionText", hasDescription ? *service.description() : QStringLiteral("Без описания")},
            {"inactive", !service.isActive()},
            {"priceText", moneyText(formatPrice, service.price())},
            {"photoUrl", photo}};
}

QVariantMap requestCard(const ServiceRequest& request, const QDateTime& now, bool busy) {
    const QString& status = request.status();
    // The forward move of an active request: its button text and the status it sets; "complete"
    // opens the completion dialog instead.
    QString next, nextLabel;
    // The values set here are ones move() accepts, save for "complete". A status outside these
    // three leaves next and nextLabel empty, so the card offers no forward step.
    if (status == request_status::pending) {
        next = request_status::accepted;
        nextLabel = QStringLiteral("Принять");
    } else if (status == request_status::accepted) {
        next = request_status::inProgress;
        nextLabel = QStringLiteral("Начать");
    } else if (status == request_status::inProgress) {
        next = QStringLiteral("complete");
        nextLabel = QStringLiteral("Завершить");
    }
    const QString phone = request.customerPhone().value_or(QString());
    const QString description = request.description().value_or(QString());
    return {{"id", request.id()},
            {"serviceName", request.serviceName()},
            {"age", requestAge(request.createdAt(), now)},
            {"status", status},
            {"statusLabel", request.statusLabel()},
            {"address", request.address()},
            {"description", description},
            {"phone", phone},
            {"active", request.isActive()},
            {"next", next},
            {"nextLabel", nextLabel},
            {"busy", busy}};
}

}  // namespace velkaro::services
