#pragma once

#include "auth.h"
#include "pg.h"
#include "schema_cache.h"

#include <QByteArray>
#include <QString>

namespace velkaro::backend {

// Opens the transaction of one request on a connection: the token's role and claims, the time limits
// the database gives that role, and the database's request check (an ended session answers 401).
// Returns an ok result, or the failure with the transaction already rolled back.
PgResult beginRequest(PgConnection& db, const SchemaCache& schema, const AuthContext& auth, bool readOnly,
                      const QByteArray& method = {}, const QString& path = {});

}  // namespace velkaro::backend
