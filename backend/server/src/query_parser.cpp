/*
 * Turns the query string of a REST request into a structured query: selected columns, filters,
 * logic trees, ordering, paging and function arguments. parseQueryString decodes the pairs, and
 * parseApiQuery then sends each one to the parser for its key. Nested selects and logic trees are
 * parsed recursively, each level cutting its text at top-level commas after a check of the nesting
 * depth. Only the syntax is judged here, without looking at the schema, and text that does not fit
 * ends in an ApiError.
 */
#include "query_parser.h"

#include "api_error.h"

namespace velkaro::backend {

namespace {

// The names are case-sensitive and compared after a leading "not." has been removed.
const QSet<QString> kOperators = {"eq",    "neq",   "gt",     "gte",   "lt",    "lte",        "like",
                                  "ilike", "match", "imatch", "in",    "is",    "isdistinct", "cs",
                                  "cd",    "ov",    "fts",    "plfts", "phfts", "wfts"};
const QSet<QString> kIsValues = {"null", "not_null", "true", "false", "unknown"};

// How deep parentheses (outside double quotes) may nest in a select or a logic tree. Each level is
// parsed by a call of its own, so the limit bounds the stack, and the work stays linear in the text's
// length (every level scans its part once).
constexpr int kMaxNesting = 16;

// Sixteen open parentheses pass and the seventeenth throws. It runs before the recursion starts
// and looks only at depth; unbalanced text is left to splitTopLevel.
void checkNesting(const QString& text, const char* what) {
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Skips the escaped character, so that \" does not end the quoted part.
            if (c == '\\')
                ++i;
            else if (c == '"')
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '(') {
            if (++depth > kMaxNesting)
                throw ApiError::parse(
                    QStringLiteral("failed to parse %1: it nests more than %2 levels deep")
                        .arg(QLatin1String(what))
                        .arg(kMaxNesting),
                    QStringLiteral("Nest parentheses at most %1 levels deep.").arg(kMaxNesting));
        } else if (c == ')') {
            --depth;
        }
    }
}

// Splits at separators that are outside parentheses and double quotes.
QStringList splitTopLevel(const QString& text, QChar sep) {
    // "a,b(c,d),e" split at commas gives "a", "b(c,d)" and "e". Empty pieces are kept, and an
    // empty text gives one empty piece, so callers decide whether those are errors.
    QStringList out;
    int depth = 0;
    bool quoted = false;
    QString cur;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Quotes and backslashes stay in the piece, because isQuoted and unquote need them
            // later.
            cur += c;
            if (c == '\\' && i + 1 < text.size()) {
                cur += text[++i];
            } else if (c == '"') {
                quoted = false;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            // Checked at each step and not just at the end, because ")(" has balanced counts but
            // is still wrong.
            if (--depth < 0) throw ApiError::parse(QStringLiteral("unexpected \")\" in \"%1\"").arg(text));
        } else if (c == sep && depth == 0) {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    if (quoted || depth != 0)
        throw ApiError::parse(QStringLiteral("unbalanced quotes or parentheses in \"%1\"").arg(text));
    out << cur;
    return out;
}

// The length check keeps a single quote character from counting as both the opening and the
// closing one.
bool isQuoted(const QString& s) {
    return s.size() >= 2 && s.startsWith('"') && s.endsWith('"');
}

// "a\"b" -> a"b
QString unquote(const QString& s) {
    QString out;
    for (int i = 1; i + 1 < s.size(); ++i) {
        // A backslash is dropped only when another character follows it before the closing quote,
        // so the closing quote itself is never copied.
        if (s[i] == '\\' && i + 2 < s.size()) ++i;
        out += s[i];
    }
    return out;
}

// Refuses empty names and the characters the query grammar uses itself. Others pass, such as '-'
// or letters outside ASCII, so a valid result says nothing about whether the column exists.
bool isIdentifier(const QString& s) {
    if (s.isEmpty()) return false;
    for (const QChar c : s)
        if (c == '(' || c == ')' || c == ',' || c == '"' || c == ':' || c == '!' || c == '.' || c.isSpace())
            return false;
    return true;
}

// Peels an item from the outside: spread, alias, then relation or cast. "total:orders!inner(id)"
// gives alias "total", relation "orders" with inner set, and one child "id".
SelectNode parseSelectItem(QString item) {
    item = item.trimmed();
    SelectNode node;
    if (item == "*") {
        node.kind = SelectNode::Star;
        return node;
    }
    if (item.startsWith("...")) {
        node.spread = true;
        item = item.mid(3);
    }
    // The search for an alias stops at the first parenthesis, so in "orders(n:id)" the colon is
    // left for the child item.
    const int paren = item.indexOf('(');
    // alias: a single ':' before any '(' (a '::' is a cast)
    for (int i = 0; i < item.size() && (paren < 0 || i < paren); ++i) {
        if (item[i] != ':') continue;
        // "price::text" has no alias, so the search ends at the cast. In "p:price::text" the
        // single colon comes first and is taken as the alias.
        if (i + 1 < item.size() && item[i + 1] == ':') break;
        node.alias = item.left(i).trimmed();
        item = item.mid(i + 1).trimmed();
        if (!isIdentifier(node.alias))
            throw ApiError::parse(QStringLiteral("failed to parse select alias \"%1\"").arg(node.alias));
        break;
    }
    // Searched again, because removing the alias has shifted the positions.
    const int open = item.indexOf('(');
    if (open >= 0) {
        if (!item.endsWith(')'))
            throw ApiError::parse(QStringLiteral("failed to parse select item \"%1\"").arg(item));
        node.kind = SelectNode::Relation;
        const QStringList head = item.left(open).split('!');
        node.relation = head.first();
        if (!isIdentifier(node.relation))
            throw ApiError::parse(QStringLiteral("failed to parse select item \"%1\"").arg(item));
        // "left" is accepted but changes nothing, as inner is already false by default. Another
        // word is kept as the hint, and the last one wins if there are several.
        for (int i = 1; i < head.size(); ++i) {
            if (head[i] == "inner")
                node.inner = true;
            else if (head[i] == "left")
                continue;
            else if (isIdentifier(head[i]))
                node.hint = head[i];
            else
                throw ApiError::parse(QStringLiteral("failed to parse select item \"%1\"").arg(item));
        }
        const QString inside = item.mid(open + 1, item.size() - open - 2);
        // Empty parentheses leave the children empty; calling parseSelect here would turn them
        // into a star.
        if (!inside.trimmed().isEmpty()) node.children = parseSelect(inside);
        return node;
    }
    if (node.spread)
        throw ApiError::parse(QStringLiteral("a spread needs an embedded resource: \"%1\"").arg(item));
    // The cast is cut off before the column is parsed, as isIdentifier refuses colons:
    // "data->>a::text" becomes the cast "text" and the column "data->>a".
    const int castAt = item.indexOf("::");
    if (castAt >= 0) {
        node.cast = item.mid(castAt + 2).trimmed();
        item = item.left(castAt);
    }
    node.kind = SelectNode::Field;
    node.column = parseColumnRef(item.trimmed());
    return node;
}

// Parses the part after the column: "not.eq.5" gives a negated eq with value "5". Only the first
// dot after the operator separates, so "eq.1.5" keeps the value "1.5".
Filter parseOpValue(const ColumnRef& column, QString text, bool inLogic) {
    Filter f;
    f.column = column;
    if (text.startsWith("not.")) {
        f.negated = true;
        text = text.mid(4);
    }
    const int dot = text.indexOf('.');
    if (dot < 0) throw ApiError::parse(QStringLiteral("failed to parse filter (%1)").arg(text));
    f.op = text.left(dot);
    f.value = text.mid(dot + 1);
    if (!kOperators.contains(f.op))
        throw ApiError::parse(QStringLiteral("failed to parse filter (%1)").arg(text));
    if (f.op == "in") {
        if (!f.value.startsWith('(') || !f.value.endsWith(')'))
            throw ApiError::parse(QStringLiteral("failed to parse filter (%1)").arg(text));
        // The elements go into list, while value keeps the original text with its parentheses.
        f.list = parseInList(f.value.mid(1, f.value.size() - 2));
    } else if (f.op == "is") {
        // Lowered before the lookup, so "is.NULL" is accepted and later code sees one spelling.
        f.value = f.value.toLower();
        if (!kIsValues.contains(f.value))
            throw ApiError::parse(QStringLiteral("failed to parse filter (%1)").arg(text));
    } else if (inLogic && isQuoted(f.value)) {
        // Inside a logic tree, quotes protect commas and parentheses in a value and are removed
        // here. In a plain filter there is nothing to protect against, so quotes remain part of
        // the value.
        f.value = unquote(f.value);
    }
    return f;
}

// Handles one member of a tree, either a nested group or a single filter such as "age.gte.18". A
// group is negated in front, "not.and(...)", but a filter after its column, "age.not.gte.18".
Condition parseLogicElement(const QString& element) {
    QString e = element;
    bool negated = false;
    if (e.startsWith("not.")) {
        const QString rest = e.mid(4);
        if (rest.startsWith("and(") || rest.startsWith("or(")) {
            negated = true;
            e = rest;
        }
    }
    // The cut removes only the word, since parseLogic expects the parentheses to be there.
    if (e.startsWith("and(")) return parseLogic("and", negated, e.mid(3));
    if (e.startsWith("or(")) return parseLogic("or", negated, e.mid(2));
    const int dot = element.indexOf('.');
    // Zero is refused as well, because a leading dot would leave the column name empty.
    if (dot <= 0) throw ApiError::parse(QStringLiteral("failed to parse logic tree (%1)").arg(element));
    Condition c;
    c.kind = Condition::Leaf;
    c.filter = parseOpValue(parseColumnRef(element.left(dot)), element.mid(dot + 1), true);
    return c;
}

}  // namespace

// Keeps the order of the pairs and repeated keys, which parseApiQuery relies on for several
// filters on one column. A part without '=' becomes a key with an empty value.
QList<QueryPair> parseQueryString(const QByteArray& rawQuery) {
    QList<QueryPair> out;
    for (const QByteArray& part : rawQuery.split('&')) {
        if (part.isEmpty()) continue;
        const int eq = part.indexOf('=');
        QByteArray k = eq < 0 ? part : part.left(eq);
        QByteArray v = eq < 0 ? QByteArray() : part.mid(eq + 1);
        // Plus signs become spaces before percent-decoding, so that an encoded plus, %2B, survives
        // as '+'.
        k.replace('+', ' ');
        v.replace('+', ' ');
        out.append(QueryPair{QString::fromUtf8(QByteArray::fromPercentEncoding(k)),
                             QString::fromUtf8(QByteArray::fromPercentEncoding(v))});
    }
    return out;
}

// Splits a JSON path into steps: "data->a->>b" gives the name "data", the step "a" as JSON and the
// step "b" as text. Only the name has to be an identifier; a key need only be non-empty.
ColumnRef parseColumnRef(const QString& text) {
    ColumnRef ref;
    int at = text.indexOf("->");
    ref.name = at < 0 ? text : text.left(at);
    while (at >= 0) {
        JsonStep step;
        // The three-character arrow is tested first, as "->>" also begins with "->".
        step.asText = text.mid(at, 3) == "->>";
        const int start = at + (step.asText ? 3 : 2);
        const int next = text.indexOf("->", start);
        step.key = text.mid(start, next < 0 ? -1 : next - start);
        if (step.key.isEmpty())
            throw ApiError::parse(QStringLiteral("failed to parse column \"%1\"").arg(text));
        ref.path.append(step);
        at = next;
    }
    if (!isIdentifier(ref.name))
        throw ApiError::parse(QStringLiteral("failed to parse column \"%1\"").arg(text));
    return ref;
}

// Also called by parseSelectItem for the inside of each embedded relation. Blank text means a
// star, but an empty item between commas, as in "a,,b", is an error.
QList<SelectNode> parseSelect(const QString& text) {
    checkNesting(text, "select");
    QList<SelectNode> out;
    if (text.trimmed().isEmpty()) {
        SelectNode star;
        star.kind = SelectNode::Star;
        out.append(star);
        return out;
    }
    for (const QString& item : splitTopLevel(text, ',')) {
        if (item.trimmed().isEmpty())
            throw ApiError::parse(QStringLiteral("failed to parse select \"%1\"").arg(text));
        out.append(parseSelectItem(item));
    }
    return out;
}

Filter parseFilter(const ColumnRef& column, const QString& text) {
    return parseOpValue(column, text, false);
}

// An empty list is handled separately, since splitting an empty text would give one empty element.
// Unquoted elements keep their spaces.
QStringList parseInList(const QString& text) {
    QStringList out;
    if (text.isEmpty()) return out;
    for (const QString& e : splitTopLevel(text, ',')) out << (isQuoted(e) ? unquote(e) : e);
    return out;
}

// Expects text with its outer parentheses and calls parseLogicElement for each member, which comes
// back here for nested groups.
Condition parseLogic(const QString& op, bool negated, const QString& text) {
    if (!text.startsWith('(') || !text.endsWith(')'))
        throw ApiError::parse(QStringLiteral("failed to parse logic tree (%1)").arg(text));
    checkNesting(text, "logic tree");
    Condition c;
    c.kind = op == "and" ? Condition::And : Condition::Or;
    c.negated = negated;
    const QString inside = text.mid(1, text.size() - 2);
    // Splitting also checks that the outer parentheses belong together: "(a)(b)" is not one tree.
    for (const QString& element : splitTopLevel(inside, ',')) {
        // This refuses "()" too, because splitting its empty inside yields one empty element.
        if (element.isEmpty())
            throw ApiError::parse(QStringLiteral("failed to parse logic tree (%1)").arg(text));
        c.children.append(parseLogicElement(element));
    }
    return c;
}

// Reads each item from its end: "name.desc.nullslast" first sets the nulls, then the direction,
// and leaves "name" as the column.
QList<OrderTerm> parseOrder(const QString& text) {
    QList<OrderTerm> out;
    for (const QString& item : splitTopLevel(text, ',')) {
        if (item.contains('('))
            throw ApiError::parse(
                QStringLiteral("ordering by an embedded resource is not supported (%1)").arg(item));
        QStringList parts = item.split('.');
        OrderTerm term;
        // Stops at one remaining part, so a column that is itself called "asc" can still be
        // ordered by.
        while (parts.size() > 1) {
            const QString last = parts.last();
            if (last == "asc")
                term.desc = false;
            else if (last == "desc")
                term.desc = true;
            else if (last == "nullsfirst")
                term.nulls = OrderTerm::First;
            else if (last == "nullslast")
                term.nulls = OrderTerm::Last;
            else
                throw ApiError::parse(QStringLiteral("failed to parse order (%1)").arg(item));
            parts.removeLast();
        }
        term.column = parseColumnRef(parts.first());
        out.append(term);
    }
    return out;
}

// Reserved keys are matched first, and what is left over becomes a function argument or a filter.
// A dotted prefix names the embedded resource the pair belongs to, so "orders.limit=5" sets the
// limit under "orders" and a plain "limit" uses the empty path.
ApiQuery parseApiQuery(const QList<QueryPair>& pairs, const QSet<QString>& rpcArgNames) {
    ApiQuery q;
    // Without a select key the query returns a star, the same as an empty select.
    q.select = parseSelect(QString());
    for (const auto& [key, value] : pairs) {
        if (key == "select") {
            q.select = parseSelect(value);
            continue;
        }
        if (key == "columns") {
            QStringList cols;
            for (const QString& c : splitTopLevel(value, ','))
                cols << (isQuoted(c.trimmed()) ? unquote(c.trimmed()) : c.trimmed());
            q.columns = cols;
            continue;
        }
        if (key == "on_conflict") {
            // Repeated on_conflict keys add up, whereas a repeated select or columns replaces the
            // earlier one.
            for (const QString& c : value.split(',')) q.onConflict << c.trimmed();
            continue;
        }
        if (key == "apikey") continue;
        QStringList segs = key.split('.');
        const QString last = segs.takeLast();
        bool negatedLogic = false;
        // "orders.not.or" leaves the path "orders" with a negated or; "not" must stand directly
        // before the last segment.
        if ((last == "or" || last == "and") && !segs.isEmpty() && segs.last() == "not") {
            negatedLogic = true;
            segs.removeLast();
        }
        const QString path = segs.join('.');
        if (last == "order") {
            // A later order, limit or offset for the same path replaces the earlier one, while
            // filters and logic trees are appended.
            q.order[path] = parseOrder(value);
        } else if (last == "limit" || last == "offset") {
            bool ok = false;
            const qint64 n = value.toLongLong(&ok);
            if (!ok || n < 0)
                throw ApiError::parse(QStringLiteral("failed to parse %1 (%2)").arg(last, value));
            (last == "limit" ? q.limit : q.offset)[path] = n;
        } else if (last == "or" || last == "and") {
            q.filters[path].append(parseLogic(last, negatedLogic, value));
        } else if (segs.isEmpty() && rpcArgNames.contains(key)) {
            // Only keys without a dot can be arguments, and the reserved names above win over an
            // argument of the same name.
            q.rpcArgs.append(QueryPair{key, value});
        } else {
            Condition c;
            // The last segment is the column: "orders.status=eq.open" filters status under the
            // path "orders".
            c.filter = parseFilter(parseColumnRef(last), value);
            q.filters[path].append(c);
        }
    }
    return q;
}

}  // namespace velkaro::backend
