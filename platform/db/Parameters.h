#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace db {

// One ":NAME" placeholder of a command text and its bound value.
class Parameter
{
public:
    explicit Parameter(const QString &name)
        : m_name(name)
    {
    }
    QString name() const { return m_name; }
    QVariant value() const { return m_value; }
    void setValue(const QVariant &value) { m_value = value; }
    void clear() { m_value = QVariant(); }

private:
    QString m_name;
    QVariant m_value;
};

// The parameters of a command text, found case-insensitively by name. Values survive a change of
// the command text for names the new text still has.
class Parameters
{
public:
    Parameters();
    ~Parameters();

    int count() const { return int(m_items.size()); }
    Parameter *item(int index) const { return m_items.at(index).get(); }
    Parameter *findParam(const QString &name) const;
    // Throws db::Error when the command text has no such parameter.
    Parameter *paramByName(const QString &name) const;
    void setValue(const QString &name, const QVariant &value)
    {
        paramByName(name)->setValue(value);
    }
    QVariant value(const QString &name) const { return paramByName(name)->value(); }
    QStringList names() const;

    // Platform use: rebuilds the list from the names a command text holds.
    void setNames(const QStringList &names);

private:
    std::vector<std::unique_ptr<Parameter>> m_items;
};

// A command text with its ":NAME" placeholders replaced by '?', and the names in order (a name
// used twice appears twice). Placeholders inside quotes, "::" and "[...]" are left alone.
struct ParsedCommand
{
    QString sql;
    QStringList names;
};
ParsedCommand parseCommandText(const QString &text);

} // namespace db
