#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace velkaro::postgrest {

// The one encoder of the query string: every key and value of every request goes through it.
// Everything but ASCII letters, digits and "*-._" is percent-encoded as UTF-8, so "+", "&", "=",
// ",", "(", ")", quotes, "%", "#" and spaces reach the server as the text they were.
QByteArray encodeQueryComponent(const QString& text);

// How a value is written in a filter: text as is, true/false, null, numbers in full precision.
QString literalText(const QVariant& value);

// An element of an in-list or of an or/and group: always double-quoted, with '\' and '"' escaped,
// so a comma, parenthesis or quote inside it can never end the element.
QString quoteElement(const QVariant& value);

// "(\"a\",\"b\")": the list of an `in` filter.
QString quotedList(const QVariantList& values);

// Removes whitespace outside double quotes, as the server's select grammar expects.
QString compactSelect(const QString& columns);

}  // namespace velkaro::postgrest
