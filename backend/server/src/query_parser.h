#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace velkaro::backend {

struct QueryPair {
    QString key;
    QString value;
};

// Splits a raw (still percent-encoded) query string; '+' is a space, as in form encoding.
QList<QueryPair> parseQueryString(const QByteArray& rawQuery);

struct JsonStep {
    QString key;
    bool asText = false;  // ->> rather than ->
};

struct ColumnRef {
    QString name;
    QList<JsonStep> path;
    QString outputName() const { return path.isEmpty() ? name : path.last().key; }
};

struct SelectNode {
    enum Kind { Star, Field, Relation };
    Kind kind = Field;
    ColumnRef column;
    QString alias;
    QString cast;
    // Relation
    QString relation;
    QString hint;
    bool inner = false;
    bool spread = false;
    QList<SelectNode> children;
    QString key() const { return alias.isEmpty() ? relation : alias; }
};

struct Filter {
    ColumnRef column;
    QString op;
    bool negated = false;
    QString value;
    QStringList list;  // elements of in.(...)
};

struct Condition {
    enum Kind { Leaf, And, Or };
    Kind kind = Leaf;
    bool negated = false;
    Filter filter;
    QList<Condition> children;
};

struct OrderTerm {
    ColumnRef column;
    bool desc = false;
    enum Nulls { Default, First, Last } nulls = Default;
};

// Everything the query string says about one request, keyed by embed path ("" is the top level,
// "items" or "items.mods" an embed).
struct ApiQuery {
    QList<SelectNode> select;
    QHash<QString, QList<Condition>> filters;
    QHash<QString, QList<OrderTerm>> order;
    QHash<QString, qint64> limit;
    QHash<QString, qint64> offset;
    std::optional<QStringList> columns;
    QStringList onConflict;
    QList<QueryPair> rpcArgs;
};

QList<SelectNode> parseSelect(const QString& text);
ColumnRef parseColumnRef(const QString& text);
Filter parseFilter(const ColumnRef& column, const QString& text);
Condition parseLogic(const QString& op, bool negated, const QString& text);
QList<OrderTerm> parseOrder(const QString& text);
QStringList parseInList(const QString& text);

// Sorts the query pairs into select, filters, order and paging; keys named in rpcArgNames become
// function arguments (GET calls of functions).
ApiQuery parseApiQuery(const QList<QueryPair>& pairs, const QSet<QString>& rpcArgNames = {});

}  // namespace velkaro::backend
