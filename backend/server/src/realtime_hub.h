#pragma once

#include "auth.h"
#include "config.h"
#include "pg.h"
#include "realtime_filter.h"
#include "schema_cache.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QTimer>
#include <QWebSocket>
#include <memory>

namespace velkaro::backend {

// Realtime under /realtime/v1/websocket: Phoenix channels (frames of vsn 2.0.0, or 1.0.0 objects) that
// carry postgres_changes. Row triggers notify the database channel velkaro_realtime; each change goes
// to the channels with a matching subscription, and only when the channel's token may read the row:
// that is decided under each token's role and claims, so the row-level policies of the REST service
// decide here too; one query per change answers it for all subscribers at once.
class RealtimeHub : public QObject {
    Q_OBJECT
public:
    RealtimeHub(PgConnection& db, SchemaStore& schema, const ServerConfig& config, QObject* parent = nullptr);
    ~RealtimeHub() override;

    void accept(std::unique_ptr<QWebSocket> socket);
    // A payload of the velkaro_realtime notification channel.
    void handleChange(const QByteArray& payload);

    // Makes every joined channel fail as a crashed channel does (phx_error), so its client joins again
    // and reads afresh.
    void failAllChannels(const QString& reason);

    // Caps of one socket: a frame, a message, and the postgres_changes entries over all its channels.
    static constexpr qint64 kMaxFrameBytes = 64 * 1024;
    static constexpr qint64 kMaxMessageBytes = 256 * 1024;
    static constexpr int kMaxSubscriptions = 100;

    // Test hooks: make every channel with this topic fail as a crashed channel does (phx_error);
    // the topics joined right now.
    int crashChannels(const QString& topic);
    QStringList joinedTopics() const;

private:
    struct Subscription {
        qint64 id = 0;
        QString event;  // *, INSERT, UPDATE, DELETE
        QString table;
        std::optional<ChangeFilter> filter;
        bool valid = false;
    };
    struct Channel {
        QString topic;
        QString joinRef;
        AuthContext auth;
        QList<Subscription> subscriptions;
    };
    struct Connection {
        QWebSocket* socket = nullptr;
        bool v2 = true;
        AuthContext keyAuth;  // what the connection's apikey alone may do
        QHash<QString, Channel> channels;
        QTimer* idle = nullptr;
    };

    void onMessage(Connection* c, const QString& text);
    void join(Connection* c, const QJsonValue& joinRef, const QJsonValue& ref, const QString& topic,
              const QJsonObject& payload);
    void leave(Connection* c, const QJsonValue& ref, const QString& topic);
    void updateToken(Connection* c, const QString& topic, const QString& token);
    void closeChannel(Connection* c, const QString& topic, const QString& reason);
    void send(Connection* c, const QJsonValue& joinRef, const QJsonValue& ref, const QString& topic,
              const QString& event, const QJsonObject& payload);
    void drop(Connection* c);
    int failChannels(const QString& topic, const QString& reason);  // every topic when topic is empty

    // The channel's token, or an error text when it is not acceptable.
    std::variant<AuthContext, QString> tokenAuth(const Connection* c, const QString& token) const;
    bool tokenExpired(const AuthContext& auth) const;
    QString policyCondition(const QString& table, const QString& role);

    PgConnection& m_db;
    SchemaStore& m_schema;
    qint64 m_policyVersion = -1;
    const ServerConfig& m_config;
    QList<Connection*> m_connections;
    QHash<QString, QString> m_policyConditions;  // "table\nrole" -> SQL condition
};

}  // namespace velkaro::backend
