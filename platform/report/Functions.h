#pragma once
// Functions a report expression may call: the standard ones every design may use and those a
// host registers (with a category and a description the designer lists). A call is a plain C++
// callable; nothing of a design runs as a script.

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

namespace report {

struct Function
{
    QString name;
    QString category;
    // As the designer shows it: "function Yaziyla(Sayi:Extended):string".
    QString declaration;
    QString description;
    int minArgs = 0;
    int maxArgs = 0; // -1: any number
    std::function<QVariant(const QVariantList &args)> call;
};

class FunctionRegistry
{
public:
    FunctionRegistry();
    ~FunctionRegistry();
    FunctionRegistry(const FunctionRegistry &) = delete;
    FunctionRegistry &operator=(const FunctionRegistry &) = delete;

    // IIF, FormatFloat, FormatDateTime, Copy, Trim, Round, ... (category "Standart").
    static const FunctionRegistry &standard();

    // Replaces a function of the same name (names compare without case).
    void add(Function function);
    void add(const QString &name, const QString &category, int minArgs, int maxArgs,
        std::function<QVariant(const QVariantList &)> call, const QString &declaration = {},
        const QString &description = {});
    bool remove(const QString &name);
    const Function *find(const QString &name) const;
    QStringList categories() const;
    QList<const Function *> functions(const QString &category = {}) const;

private:
    std::vector<std::unique_ptr<Function>> m_functions;
};

} // namespace report
