// The TURKISH_CI collation of SQLite connections, in databases of both text encodings: Turkish
// letters in their places, case folded the Turkish way, and the same order as the station's own
// text comparison for any text.

#include "platform/db/SqliteTranslator.h"
#include "platform/sys/TurkishText.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QString>
#include <sqlite3.h>

namespace {

// Runs each test once per database text encoding. SetUp opens a fresh in-memory database and sets
// its encoding while it is still empty, which is the only time SQLite accepts the setting. It then
// registers the extensions and prepares one statement that compares ?1 with ?2 under TURKISH_CI
// and returns -1, 0 or 1. order() reuses that statement for every pair of texts.
class TurkishCollationTest : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        const QByteArray encoding = QByteArray("PRAGMA encoding='") + GetParam() + "'";
        sqlite3_exec(db, encoding.constData(), nullptr, nullptr, nullptr);
        // The extensions must be registered before the prepare below, because preparing a
        // statement that names an unknown collation fails.
        db::registerSqliteExtensions(db);
        ASSERT_EQ(sqlite3_prepare_v2(db,
                      "SELECT CASE WHEN ?1 < ?2 COLLATE TURKISH_CI THEN -1 "
                      "WHEN ?1 = ?2 COLLATE TURKISH_CI THEN 0 ELSE 1 END",
                      -1, &compare, nullptr),
            SQLITE_OK);
    }
    void TearDown() override
    {
        sqlite3_finalize(compare);
        sqlite3_close(db);
    }

    int order(const QString &a, const QString &b)
    {
        // Reset lets the one prepared statement run again for each pair.
        sqlite3_reset(compare);
        // The length is in bytes, two per UTF-16 unit. SQLITE_TRANSIENT makes SQLite copy the
        // text, so the binding does not depend on the QString's buffer.
        sqlite3_bind_text16(compare, 1, a.utf16(), int(a.size() * 2), SQLITE_TRANSIENT);
        sqlite3_bind_text16(compare, 2, b.utf16(), int(b.size() * 2), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(compare), SQLITE_ROW);
        return sqlite3_column_int(compare, 0);
    }

    sqlite3 *db = nullptr;
    sqlite3_stmt *compare = nullptr;
};

TEST_P(TurkishCollationTest, PairsCompareInTurkishOrder)
{
    struct Pair
    {
        const char *a;
        const char *b;
        int order;
    } pairs[] = {
        { "c", "ç", -1 },
        { "ç", "d", -1 },
        { "Ç", "ç", 0 },
        { "çay", "cz", 1 },
        { "g", "ğ", -1 },
        { "ğ", "h", -1 },
        { "h", "ı", -1 },
        { "ı", "i", -1 },
        { "I", "ı", 0 },
        { "İ", "i", 0 },
        { "IZMIR", "izmir", -1 },
        { "İZMİR", "izmir", 0 },
        { "ISIK", "ışık", -1 },
        { "IŞIK", "ışık", 0 },
        { "o", "ö", -1 },
        { "ö", "p", -1 },
        { "s", "ş", -1 },
        { "Şule", "Tuna", -1 },
        { "u", "ü", -1 },
        { "ü", "v", -1 },
        { "ş", "Z", -1 },
        { "ABC", "abc", 0 },
        { "abc", "abcd", -1 },
        { "", "a", -1 },
        { "Misafir 10", "misafir 9", -1 },
        { "a", "á", -1 },
        { "z", "á", -1 },
        { "€", "z", 1 },
        { "😀", "€", 1 },
        { "Ağa", "ağaç", -1 },
        { "Çiğdem Öztürk", "ÇİĞDEM ÖZTÜRK", 0 },
    };
    for (const Pair &p : pairs) {
        const QString a = QString::fromUtf8(p.a), b = QString::fromUtf8(p.b);
        EXPECT_EQ(order(a, b), p.order) << p.a << " / " << p.b;
        // Swapping the texts must flip the sign, so equality and order are checked in both
        // directions.
        EXPECT_EQ(order(b, a), -p.order) << p.b << " / " << p.a;
    }
}

// Random texts of ASCII, Turkish and other letters: the engine's collation orders them as the
// station's own text comparison does.
TEST_P(TurkishCollationTest, OrdersAsTheStationsComparison)
{
    const QString letters = QString::fromUtf8("aAcCçÇgGğĞiIıİoOöÖsSşŞuUüÜzZ 09-áß€😀");
    // A fixed seed makes the 5000 pairs the same on every run, so a failing pair can be
    // reproduced.
    QRandomGenerator random(42);
    const auto text = [&] {
        QString s;
        // Zero to five characters, so empty texts also come up.
        const int n = random.bounded(6);
        for (int i = 0; i < n; ++i) {
            const int at = random.bounded(int(letters.size()));
            // The emoji is two UTF-16 units: taken whole.
            if (letters.at(at).isSurrogate())
                s += letters.mid(letters.at(at).isHighSurrogate() ? at : at - 1, 2);
            else
                s += letters.at(at);
        }
        return s;
    };
    for (int i = 0; i < 5000; ++i) {
        const QString a = text(), b = text();
        const int expected = sys::turkish::compareCaseInsensitive(a, b);
        // The station's comparison may return any negative or positive number; only its sign is
        // compared.
        ASSERT_EQ(order(a, b),
            expected < 0       ? -1
                : expected > 0 ? 1
                               : 0)
            << qPrintable(a) << " / " << qPrintable(b);
    }
}

// The suffixes name the runs after their encoding; they must be valid test-name characters, so
// there is no hyphen.
INSTANTIATE_TEST_SUITE_P(Encodings, TurkishCollationTest, ::testing::Values("UTF-8", "UTF-16le"),
    [](const auto &info) { return std::string(info.param) == "UTF-8" ? "Utf8" : "Utf16"; });

} // namespace
