#pragma once

#include "auth.h"
#include "pg.h"
#include "schema_cache.h"

#include <QByteArray>
#include <QString>

namespace velkaro::backend {

// Opens the transaction of one request on a connection: the token's role and claims, the time limits
// the database gives that role, and the database's request check (an ended session answers 401).
// spentMs is what the request already took before its transaction (reading its query): the statement
// time-out bounds both, so the database is given only what is left, and nothing when it is spent.
// clientAddress is told to the database (request.client_address) for its per-address limits.
// Returns an ok result, or the failure with the transaction already rolled back.
PgResult beginRequest(PgConnection& db, const SchemaCache& schema, const AuthContext& auth, bool readOnly,
                      const QByteArray& method = {}, const QString& path = {}, qint64 spentMs = 0,
                      const QByteArray& clientAddress = {});

// A time setting of PostgreSQL ("8s", "250ms", "1min", "3000") in milliseconds; 0 when it is none.
qint64 settingMilliseconds(const QByteArray& value);

}  // namespace velkaro::backend
