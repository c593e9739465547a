#pragma once
// The framework editors' test station: the standard form's station with the system password
// prompt answered from the test (typed text and OK or Cancel) and an administrator logged in.

#include "core/Openers.h"
#include "tests/forms/StdDevFixture.h"

#include <QString>

class EditorsFixture : public StdDevFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // What the next password prompts answer; every prompt is counted.
    bool promptConfirms = true;
    QString promptTyped;
    int prompts = 0;

    // Rows of a query on the company database as "A|B|C" lines.
    QStringList rows(const QString &sql, const QVariantList &params = {});
    // Answers the next questions (Yes, No...) in order.
    void answer(std::initializer_list<int> results);

private:
    openers::PasswordPromptFn m_savedPrompt;
};
