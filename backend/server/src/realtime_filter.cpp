/*
 * Turns the filter text of a subscription into a column, an operator and values, and renders them
 * as a parameterised SQL condition. parseChangeFilter() accepts just the operators of one table,
 * from which sqlCondition() later takes the SQL symbol. sqlCondition() and sqlParameter() belong
 * together: the first writes the placeholder, the second gives the text to bind to it.
 */
#include "realtime_filter.h"

#include <QHash>

namespace velkaro::backend {

namespace {

const QHash<QString, QString>& operators() {
    static const QHash<QString, QString> ops{{"eq", "="}, {"neq", "<>"}, {"lt", "<"},    {"lte", "<="},
                                             {"gt", ">"}, {"gte", ">="}, {"in", "= ANY"}};
    return ops;
}

QString unquote(QString v) {
    v = v.trimmed();
    if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"')) v = v.mid(1, v.size() - 2);
    return v;
}

}  // namespace

QString quoteIdentifier(const QString& name) {
    QString q = name;
    // A quote inside the name is doubled, so `a"b` becomes `"a""b"`.
    q.replace('"', QStringLiteral("\"\""));
    return '"' + q + '"';
}

std::optional<ChangeFilter> parseChangeFilter(const QString& text, QString* error) {
    const qsizetype eq = text.indexOf('=');
    // The operator ends at the first dot after '=', so `price=gt.1.5` gives gt and the value 1.5.
    const qsizetype dot = eq < 0 ? -1 : text.indexOf('.', eq + 1);
    if (eq <= 0 || dot < 0) {
        *error = QStringLiteral("Error parsing `filter` params: %1").arg(text);
        return std::nullopt;
    }
    ChangeFilter f;
    f.column = text.left(eq).trimmed();
    f.op = text.mid(eq + 1, dot - eq - 1);
    const QString value = text.mid(dot + 1);
    if (!operators().contains(f.op)) {
        *error = QStringLiteral("Error parsing `filter` params: unsupported operator %1").arg(f.op);
        return std::nullopt;
    }
    if (f.op == QLatin1String("in")) {
        if (!value.startsWith('(') || !value.endsWith(')')) {
            *error = QStringLiteral("Error parsing `filter` params: in needs (a,b,...)");
            return std::nullopt;
        }
        for (const QString& v : value.mid(1, value.size() - 2).split(',')) f.values << unquote(v);
    } else {
        f.values << value;
    }
    return f;
}

QString ChangeFilter::sqlCondition(int param, const QString& columnType) const {
    QString p = QStringLiteral("$%1").arg(param);
    if (op == QLatin1String("in")) {
        if (!columnType.isEmpty()) p += "::" + columnType + "[]";
        // Both texts go into one arg() call, so a %2 inside a column name is not taken for a
        // placeholder.
        return QStringLiteral("%1 = ANY (%2)").arg(quoteIdentifier(column), p);
    }
    if (!columnType.isEmpty()) p += "::" + columnType;
    return QStringLiteral("%1 %2 %3").arg(quoteIdentifier(column), operators().value(op), p);
}

QByteArray ChangeFilter::sqlParameter() const {
    if (op != QLatin1String("in")) return values.value(0).toUtf8();
    QStringList items;
    for (QString v : values) {
        // Backslashes are doubled first, or those added before quotes would be doubled too.
        v.replace('\\', QStringLiteral("\\\\"));
        v.replace('"', QStringLiteral("\\\""));
        items << '"' + v + '"';
    }
    return ('{' + items.join(',') + '}').toUtf8();
}

}  // namespace velkaro::backend
