// No log of the station keeps a password: the names and texts that carry one.

#include "platform/sys/PasswordText.h"

#include <gtest/gtest.h>

TEST(LogPasswordMask, NamesAndTextsThatCarryAPassword)
{
    // Names with sifre, Şifre, password, parola, pwd, pswd or passwd count in any letter case,
    // even inside a longer word such as SMTPPASSWD, while PASAPORTNO, HOTELCONNSTR and KEYNAME
    // must not.
    const struct
    {
        const char *name;
        bool password;
    } names[] = {
        { "SIFRESI", true },
        { "sifre", true },
        { "Sistem Şifresi", true },
        { "Mail Server Password", true },
        { "PAROLA", true },
        { "DB_PWD", true },
        { "Pswd Encrypted", true },
        { "SMTPPASSWD", true },
        { "ADI", false },
        { "PASAPORTNO", false },
        { "HOTELCONNSTR", false },
        { "KEYNAME", false },
    };
    for (const auto &c : names)
        EXPECT_EQ(sys::isPasswordName(QString::fromUtf8(c.name)), c.password) << c.name;

    // In a connection string the whole value becomes ***, whether it is double-quoted with a
    // doubled quote, single-quoted or braced with a doubled }, so a ; inside it does not end it,
    // and spaces around = stay. In SQL, a quoted value set into or compared with a password column
    // is masked inside its quotes, an N prefix and a doubled '' included.
    const struct
    {
        const char *text, *masked;
    } texts[] = {
        { "Provider=SQLOLEDB;User ID=sa;Password=gizli;Initial Catalog=OTEL",
            "Provider=SQLOLEDB;User ID=sa;Password=***;Initial Catalog=OTEL" },
        { "User ID=sa;Password=\"a;b\"\"c\";Data Source=S",
            "User ID=sa;Password=***;Data Source=S" },
        { "User ID=sa;pwd='x;y';Data Source=S", "User ID=sa;pwd=***;Data Source=S" },
        { "DRIVER={FreeTDS};UID={sa};PWD={p}};w};SERVER={s}",
            "DRIVER={FreeTDS};UID={sa};PWD=***;SERVER={s}" },
        { "Data Source=S;PASSWORD = son", "Data Source=S;PASSWORD = ***" },
        { "Persist Security Info=False;User ID=sa", "Persist Security Info=False;User ID=sa" },
        { "UPDATE SUBELER SET HOTELCONNSTR='Provider=SQLOLEDB;Password=gizli' WHERE SUBEID=1",
            "UPDATE SUBELER SET HOTELCONNSTR='Provider=SQLOLEDB;Password=***' WHERE SUBEID=1" },
        { "UPDATE [USER] SET SIFRESI='12''34', ADI='Ali' WHERE KODU='DEMO'",
            "UPDATE [USER] SET SIFRESI='***', ADI='Ali' WHERE KODU='DEMO'" },
        { "SELECT * FROM [USER] WHERE KODU=N'DEMO' AND ([SIFRESI]=N'1234' OR SIFRESI IS NULL)",
            "SELECT * FROM [USER] WHERE KODU=N'DEMO' AND ([SIFRESI]=N'***' OR SIFRESI IS NULL)" },
        { "UPDATE MUSTERI SET PASAPORTNO='U123'", "UPDATE MUSTERI SET PASAPORTNO='U123'" },
        { "Şifre değiştirildi", "Şifre değiştirildi" },
    };
    // A sentence that only mentions Şifre, and a PASAPORTNO value, must come back unchanged.
    for (const auto &c : texts)
        EXPECT_EQ(sys::maskPasswords(QString::fromUtf8(c.text)), QString::fromUtf8(c.masked))
            << c.text;
}
