#include "role.h"

#include "record_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace velkaro {

namespace {

QStringList listTexts(const QVariantList& list) {
    QStringList out;
    out.reserve(list.size());
    for (const auto& v : list) out << (json::isNone(v) ? QString() : v.toString());
    return out;
}

QStringList clean(const QStringList& items) {
    static const QRegularExpression junk(QStringLiteral("[\\[\\]{}\"']"));
    QStringList out;
    for (QString item : items) {
        item = item.remove(junk).trimmed();
        if (!item.isEmpty()) out << item;
    }
    return out;
}

}  // namespace

QStringList Role::parsePermissions(const QVariant& value) {
    QStringList raw;
    if (const auto items = json::list(value)) {
        raw = listTexts(*items);
    } else if (json::isText(value) && !value.toString().isEmpty()) {
        const QString text = value.toString().trimmed();
        if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'))) {
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
            if (error.error != QJsonParseError::NoError)
                raw = text.split(QLatin1Char(','));
            else if (doc.isArray())
                raw = listTexts(doc.array().toVariantList());
        } else if (text.startsWith(QLatin1Char('{')) && text.endsWith(QLatin1Char('}'))) {
            for (const QString& part : text.mid(1, text.size() - 2).split(QLatin1Char(',')))
                raw << part.trimmed();
        } else {
            raw = text.split(QLatin1Char(','));
        }
    }
    return clean(raw);
}

Role Role::fromJson(const QVariantMap& json) {
    Data d;
    d.id = json::requireText(json, QStringLiteral("id"));
    d.companyId = json::requireText(json, QStringLiteral("company_id"));
    d.name = json::requireText(json, QStringLiteral("name"));
    d.permissions = parsePermissions(json.value(QStringLiteral("permissions")));
    d.pinCode = json::textOr(json, QStringLiteral("pin_code"), QString());
    d.isSystem = json::flag(json, QStringLiteral("is_system"));
    d.createdAt = json::dateTimeOrNow(json, QStringLiteral("created_at"));
    return Role(std::move(d));
}

QJsonObject Role::toJson() const {
    return {{QStringLiteral("id"), d.id},
            {QStringLiteral("company_id"), d.companyId},
            {QStringLiteral("name"), d.name},
            {QStringLiteral("permissions"),
             QLatin1Char('{') + d.permissions.join(QLatin1Char(',')) + QLatin1Char('}')},
            {QStringLiteral("pin_code"), d.pinCode},
            {QStringLiteral("is_system"), d.isSystem},
            {QStringLiteral("created_at"), json::value(d.createdAt)}};
}

}  // namespace velkaro
