/*
 * Checks the output choice dialog: each of its five buttons closes it with its own modal result,
 * 11 to 15. FormShow puts CurrentReportFile into BtnDizayn's tooltip and makes btnEkran the
 * default button.
 */
#include "output/RSor.h"

#include "core/SDM.h"

#include <QPushButton>
#include <gtest/gtest.h>

TEST(RSor, ButtonsEndWithTheirModalResults)
{
    const struct
    {
        const char *name;
        int result;
    } cases[] = { { "btnEkran", 11 }, { "BtnVazgec", 12 }, { "BtnDizayn", 13 }, { "SBYazdir", 14 },
        { "SBMail", 15 } };
    for (const auto &c : cases) {
        // A new form for each case, because every click hides the one before.
        TFRSor form;
        form.open();
        auto *b = form.findChild<QPushButton *>(QString::fromLatin1(c.name));
        ASSERT_NE(b, nullptr) << c.name;
        b->click();
        EXPECT_EQ(form.result(), c.result) << c.name;
        EXPECT_FALSE(form.isVisible()) << c.name;
    }
}

TEST(RSor, ShowPutsTheReportFileOnTheDesignHint)
{
    const QString saved = CurrentReportFile;
    CurrentReportFile = QStringLiteral("Folyo.fr3");
    TFRSor form;
    form.FormShow();
    EXPECT_EQ(form.BtnDizayn->toolTip(), QStringLiteral("Folyo.fr3"));
    EXPECT_TRUE(form.btnEkran->isDefault());
    CurrentReportFile = saved;
}
