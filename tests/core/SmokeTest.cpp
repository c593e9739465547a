/*
 * Checks the globals' start values before any start-up sequence has run.
 */
#include "core/SDM.h"

#include <gtest/gtest.h>

TEST(Globals, StartAsTheModuleExpects)
{
    EXPECT_EQ(UserLanguage, QStringLiteral("tr"));
    EXPECT_EQ(RightsFormWord, QStringLiteral(" FORM "));
}
