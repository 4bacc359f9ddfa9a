/*
 * Asks the backend for its schema version by a remote call and turns the answer into one of three
 * outcomes. A number, an unusable answer and a 404 all go on to the comparison at the end, the
 * last two as version 0. Other caught errors return early with the default result, Unreachable and
 * -1, so a failed connection is not reported as an outdated server.
 */
#include "schema_check.h"

#include "data/backend/supabase.h"

#include <QLoggingCategory>

namespace velkaro {

namespace {

Q_LOGGING_CATEGORY(lcSchemaCheck, "velkaro.sync.schema")

}  // namespace

QString outdatedSchemaMessage(int required, int serverVersion) {
    // 0 stands for no usable version, so this text names only the required one.
    if (serverVersion <= 0)
        return QStringLiteral(
                   "Сервер не обновлён: нужна версия схемы %1, на сервере версия схемы не указана. "
                   "Обновите схему сервера.")
            .arg(required);
    return QStringLiteral("Сервер не обновлён: нужна версия схемы %1, на сервере %2. Обновите схему сервера.")
        .arg(required)
        .arg(serverVersion);
}

QCoro::Task<SchemaCheck> checkBackendSchema(SupabaseClient& client, int required) {
    SchemaCheck check;
    try {
        const PostgrestQuery query = client.rpc(QStringLiteral("schema_version"));
        const QJsonValue answer = co_await query.execute();
        const double version = answer.toDouble(-1);
        if (!answer.isDouble() || version < 0) {
            qCWarning(lcSchemaCheck) << "schema_version answered something that is not a number";
            check.serverVersion = 0;
        } else {
            check.serverVersion = int(version);
        }
    } catch (const BackendError& e) {
        // A backend without the function answers 404 (PGRST202); anything else says nothing about it.
        if (e.status() != 404) {
            qCWarning(lcSchemaCheck).noquote() << "schema check skipped:" << e.text();
            co_return check;
        }
        check.serverVersion = 0;
    } catch (const std::exception& e) {
        qCWarning(lcSchemaCheck).noquote() << "schema check skipped:" << QString::fromUtf8(e.what());
        co_return check;
    }
    // With 195 required, 195 and 196 are Current, while 194 and 0 are Outdated and get a message.
    if (check.serverVersion >= required) {
        check.outcome = SchemaCheck::Outcome::Current;
    } else {
        check.outcome = SchemaCheck::Outcome::Outdated;
        check.message = outdatedSchemaMessage(required, check.serverVersion);
    }
    co_return check;
}

}  // namespace velkaro
