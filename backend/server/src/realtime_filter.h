#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace velkaro::backend {

// A row filter of a realtime subscription, `column=op.value` (in: `column=in.(a,b,c)`).
struct ChangeFilter {
    QString column;
    QString op;  // eq neq lt lte gt gte in
    QStringList values;

    // The condition on the row, with its values as the bound parameter $<param>: the column name is
    // quoted, the value never becomes SQL text. With the column's type (from the catalogue) the
    // parameter is cast to it, for a parameter that arrives as text.
    QString sqlCondition(int param, const QString& columnType = {}) const;
    // The value bound as that parameter (an array literal for `in`).
    QByteArray sqlParameter() const;
};

// nullopt with *error set when the text is not a filter this server understands.
std::optional<ChangeFilter> parseChangeFilter(const QString& text, QString* error);

QString quoteIdentifier(const QString& name);

}  // namespace velkaro::backend
