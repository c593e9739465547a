#include "platform/sys/LazyLibrary.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace {

std::string failureOf(sys::LazyLibrary &library, const char *name)
{
    try {
        library.resolve(name);
    } catch (const std::runtime_error &e) {
        return e.what();
    }
    return {};
}

} // namespace

TEST(LazyLibrary, ResolvesOnFirstUseAndNamesWhatIsMissing)
{
    sys::LazyLibrary zlib("libz.so.1");
    const auto version = zlib.function<const char *(*)()>("zlibVersion");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version()[0], '1');
    EXPECT_NE(failureOf(zlib, "noSuchCall").find("noSuchCall"), std::string::npos);

    // A library that is not there fails every call with the library's name, not a crash.
    sys::LazyLibrary missing("libvorlane-missing.so.9");
    for (int i = 0; i < 2; ++i)
        EXPECT_NE(failureOf(missing, "anything").find("libvorlane-missing.so.9"), std::string::npos);
}
