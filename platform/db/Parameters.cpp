/*
 * Keeps the named parameters of a command text and turns its ":NAME" placeholders into positional
 * '?' marks. parseCommandText yields the rewritten SQL and the names in the order they appear.
 * setNames rebuilds the list from those names, dropping case-insensitive repeats and keeping the
 * values of names that are still present. Lookups ignore case: findParam returns null for an
 * unknown name, and paramByName raises instead.
 */
#include "platform/db/Parameters.h"

#include "platform/db/DataSetStatement.h"

namespace db {

Parameters::Parameters() = default;
Parameters::~Parameters() = default;

Parameter *Parameters::findParam(const QString &name) const
{
    for (const auto &p : m_items)
        if (p->name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

Parameter *Parameters::paramByName(const QString &name) const
{
    if (Parameter *p = findParam(name))
        return p;
    // This ends the call by raising, so the function has no return after it.
    raiseDataSetError(nullptr, QStringLiteral("Parametre bulunamadı: %1").arg(name));
}

QStringList Parameters::names() const
{
    QStringList list;
    for (const auto &p : m_items)
        list << p->name();
    return list;
}

void Parameters::setNames(const QStringList &names)
{
    // The new list is built beside the old one so that findParam still searches the old list and
    // can carry values over.
    std::vector<std::unique_ptr<Parameter>> items;
    for (const QString &name : names) {
        // Repeats are matched case-insensitively and the first spelling wins, e.g. {"Id","ID","x"}
        // gives two parameters, "Id" and "x".
        bool seen = false;
        for (const auto &p : items)
            seen = seen || p->name().compare(name, Qt::CaseInsensitive) == 0;
        if (seen)
            continue;
        auto p = std::make_unique<Parameter>(name);
        if (Parameter *old = findParam(name))
            p->setValue(old->value());
        items.push_back(std::move(p));
    }
    // The old Parameter objects are destroyed here.
    m_items = std::move(items);
}

static bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

ParsedCommand parseCommandText(const QString &text)
{
    ParsedCommand out;
    out.sql.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // Quoted text is copied as it stands, so a colon inside it never becomes a placeholder.
        if (c == u'\'' || c == u'"' || c == u'[') {
            // Copy a quoted literal or identifier whole; doubled closing quotes stay inside.
            const QChar close = c == u'[' ? QChar(u']') : c;
            qsizetype j = i + 1;
            while (j < n) {
                if (text.at(j) == close) {
                    if (j + 1 < n && text.at(j + 1) == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // qMin handles an unclosed quote: for "'ab", n=3 and j=3, so mid(0,3) copies
            // everything to the end.
            out.sql += QStringView(text).mid(i, qMin(j, n - 1) - i + 1);
            i = j;
            continue;
        }
        // A "--" comment is copied up to its newline. Setting i to stop-1 lets the loop copy the
        // newline itself next.
        if (c == u'-' && i + 1 < n && text.at(i + 1) == u'-') {
            const qsizetype end = text.indexOf(u'\n', i);
            const qsizetype stop = end < 0 ? n : end;
            out.sql += QStringView(text).mid(i, stop - i);
            i = stop - 1;
            continue;
        }
        if (c == u':' && i + 1 < n) {
            if (text.at(i + 1) == u':') {
                out.sql += QStringLiteral("::");
                ++i;
                continue;
            }
            qsizetype j = i + 1;
            while (j < n && isNameChar(text.at(j)))
                ++j;
            // A name needs at least one name character and a colon with no name character before
            // it: "id = :id" becomes "id = ?", while "a:b" stays as it is.
            if (j > i + 1 && !(i > 0 && isNameChar(text.at(i - 1)))) {
                out.names << text.mid(i + 1, j - i - 1);
                out.sql += u'?';
                i = j - 1;
                continue;
            }
        }
        out.sql += c;
    }
    return out;
}

} // namespace db
