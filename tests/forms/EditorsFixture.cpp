/*
 * Sets up the editors' test station. The password prompt is swapped for a lambda that counts each
 * call and answers with promptTyped and promptConfirms, and TearDown puts the saved prompt back
 * before the base fixture tears down.
 */
#include "tests/forms/EditorsFixture.h"

#include "core/SDM.h"
#include "platform/db/Connection.h"
#include "platform/ui/MessagePresenter.h"

#include <QSqlQuery>
#include <QSqlRecord>

void EditorsFixture::SetUp()
{
    StdDevFixture::SetUp();
    m_savedPrompt = openers::PasswordPrompt();
    openers::PasswordPrompt() = [this](const QString &, QString &typed) {
        ++prompts;
        typed = promptTyped;
        return promptConfirms;
    };
    UserLevel = 5;
}

void EditorsFixture::TearDown()
{
    openers::PasswordPrompt() = m_savedPrompt;
    StdDevFixture::TearDown();
}

QStringList EditorsFixture::rows(const QString &sql, const QVariantList &params)
{
    QStringList lines;
    QSqlQuery query = company().run(sql, params, true);
    while (query.next()) {
        QStringList cells;
        for (int i = 0; i < query.record().count(); ++i)
            cells << (query.value(i).isNull() ? QStringLiteral("NULL") : query.value(i).toString());
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

void EditorsFixture::answer(std::initializer_list<int> results)
{
    for (int r : results)
        recorder().answer(r);
}
