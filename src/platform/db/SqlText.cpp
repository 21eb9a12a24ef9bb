/*
 * Three independent text passes over SQL statements. parseParameters turns ":NAME" parameters into
 * '?' markers and records their names in order. stripOdbcDateEscapes unwraps ODBC date and time
 * escapes into their quoted literal. collateColumns tokenizes the statement, then collects the
 * columns of every table it names, then walks the tokens, tracking the clause and nesting, and
 * inserts " COLLATE x" after those columns where they are compared or ordered. The only state is
 * the regular expression and the keyword sets, each built once.
 */
#include "platform/db/SqlText.h"

#include <QRegularExpression>
#include <QSet>

namespace db {

namespace {
bool isNameStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }
} // namespace

ParsedStatement parseParameters(const QString& sql) {
    ParsedStatement out;
    out.text.reserve(sql.size());
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        // Quoted text is copied as is, and an unclosed quote runs to the end. A doubled quote such
        // as 'it''s' is read as two quoted runs back to back and stays intact.
        if (c == u'\'' || c == u'"' || c == u'[') {
            const QChar close = (c == u'[') ? QChar(u']') : c;
            qsizetype j = i + 1;
            while (j < n && sql[j] != close)
                ++j;
            out.text += QStringView(sql).mid(i, qMin(j + 1, n) - i);
            // i stops on the closing character, and the loop's increment moves past it.
            i = j;
            continue;
        }
        if (c == u':' && i + 1 < n) {
            // Copying both colons keeps "a::int" whole, so the second colon is never read as the
            // start of ":int".
            if (sql[i + 1] == u':') { // "::" is not a parameter
                out.text += u"::";
                ++i;
                continue;
            }
            // A colon before a digit or a blank, as in ":1", is copied as plain text.
            if (isNameStart(sql[i + 1])) {
                qsizetype j = i + 1;
                while (j < n && isNameChar(sql[j]))
                    ++j;
                // For example, "a = :id OR b = :id" becomes "a = ? OR b = ?" with params ["id",
                // "id"].
                out.params << sql.mid(i + 1, j - i - 1);
                out.text += u'?';
                i = j - 1;
                continue;
            }
        }
        out.text += c;
    }
    return out;
}

QString stripOdbcDateEscapes(const QString& sql) {
    if (!sql.contains(u'{'))
        return sql;
    // Only a literal with no quote inside matches, so "{d 'X'}" becomes "'X'".
    static const QRegularExpression re(QStringLiteral(R"(\{\s*(?:ts|d|t)\s*('[^']*')\s*\})"),
                                       QRegularExpression::CaseInsensitiveOption);
    QString out = sql;
    out.replace(re, QStringLiteral("\\1"));
    return out;
}

namespace {

// start and end are offsets into the statement, with end one past the last character.
struct Token {
    enum Kind { Word, Other } kind;
    qsizetype start;
    qsizetype end;
    QChar first; // the first character of an Other token
};

// The statement's words and signs, without quoted text, comments, parameters and blanks.
QList<Token> tokens(const QString& sql) {
    QList<Token> out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'\'' || c == u'"' || c == u'[' || c == u'`') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            qsizetype j = i + 1;
            while (j < n && sql[j] != close)
                ++j;
            out.append({Token::Other, i, qMin(j + 1, n), c});
            i = j + 1;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            // An unclosed block comment consumes the rest of the text.
            const qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = j < 0 ? n : j + 2;
        } else if ((c == u':' || c == u'@') && i + 1 < n && isNameStart(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            out.append({Token::Other, i, j, c}); // a parameter
            i = j;
        } else if (isNameStart(c)) {
            qsizetype j = i + 1;
            while (j < n && (isNameChar(sql[j]) || sql[j] == u'$'))
                ++j;
            out.append({Token::Word, i, j, c});
            i = j;
        } else {
            out.append({Token::Other, i, i + 1, c});
            ++i;
        }
    }
    return out;
}

} // namespace

QString collateColumns(const QString& sql, const QHash<QString, QStringList>& columnsByTable,
                       const QString& collation) {
    // A table counts once it appears anywhere as a word, and then all its columns are candidates.
    const QList<Token> toks = tokens(sql);
    const auto word = [&](const Token& t) { return QStringView(sql).mid(t.start, t.end - t.start); };
    QSet<QString> columns;
    for (const Token& t : toks) {
        if (t.kind != Token::Word) continue;
        const auto it = columnsByTable.constFind(word(t).toString().toUpper());
        if (it == columnsByTable.cend()) continue;
        for (const QString& c : *it)
            columns.insert(c.toUpper());
    }
    if (columns.isEmpty()) return sql;

    // the clause each open parenthesis was met in; a subquery's SELECT starts its own
    enum Clause { Other, Compared };
    QList<Clause> outer;
    Clause clause = Other;
    QList<qsizetype> insertAt;
    for (qsizetype k = 0; k < toks.size(); ++k) {
        const Token& t = toks[k];
        if (t.kind == Token::Other) {
            // A parenthesis keeps the current clause, so arguments inside "WHERE f(a)" stay
            // Compared. Only a SELECT inside switches to Other. For example, in "WHERE a IN
            // (SELECT b FROM t WHERE c = 1)", b is left alone, c is collated, and ')' restores
            // Compared.
            if (t.first == u'(') {
                outer.append(clause);
            } else if (t.first == u')' && !outer.isEmpty()) {
                clause = outer.takeLast();
            }
            continue;
        }
        const QString w = word(t).toString().toUpper();
        static const QSet<QString> compared{QStringLiteral("WHERE"), QStringLiteral("ON"), QStringLiteral("HAVING"),
                                            QStringLiteral("ORDER"), QStringLiteral("GROUP")};
        static const QSet<QString> others{QStringLiteral("SELECT"),  QStringLiteral("FROM"),  QStringLiteral("JOIN"),
                                          QStringLiteral("SET"),     QStringLiteral("VALUES"), QStringLiteral("INTO"),
                                          QStringLiteral("UNION"),   QStringLiteral("EXCEPT"), QStringLiteral("INTERSECT"),
                                          QStringLiteral("LIMIT"),   QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
                                          QStringLiteral("INSERT"),  QStringLiteral("RETURNING")};
        if (compared.contains(w)) {
            clause = Compared;
            continue;
        }
        if (others.contains(w)) {
            clause = Other;
            continue;
        }
        if (clause != Compared || !columns.contains(w)) continue;
        const Token* after = k + 1 < toks.size() ? &toks[k + 1] : nullptr;
        if (after && after->kind == Token::Other && (after->first == u'(' || after->first == u'.'))
            continue; // a function, or a table's alias
        if (after && after->kind == Token::Word && word(*after).compare(u"COLLATE", Qt::CaseInsensitive) == 0)
            continue;
        // In "t.NAME" the word NAME is followed by no '.', so it still gets the clause.
        insertAt << t.end;
    }
    if (insertAt.isEmpty()) return sql;
    QString out = sql;
    const QString clauseText = QStringLiteral(" COLLATE ") + collation;
    // Inserting from the last offset back keeps the earlier offsets valid. Inserting at 20 before
    // 10 leaves 10 in place.
    for (qsizetype k = insertAt.size() - 1; k >= 0; --k)
        out.insert(insertAt[k], clauseText);
    return out;
}

} // namespace db
