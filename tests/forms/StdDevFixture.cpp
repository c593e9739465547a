/*
 * Builds the station for the standard-form tests on top of HotelFixture. SetUp adds the module's
 * tables and a six-row KARTLAR table, gives the user level 5 and clears the table-list form name;
 * TearDown puts those globals back before the base teardown. Every SQL helper goes through
 * company(), which opens the shared sdm().DB connection on demand. newForm makes an unshown form
 * whose list listOver points at a table ordered by ID, and show then displays it and pumps events.
 * codesOf walks a dataset's KODU values and returns the cursor to where it was.
 */
#include "tests/forms/StdDevFixture.h"

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/DMStdTablo.h"
#include "data/VorlaneDB.h"
#include "forms/StdDev.h"

#include <QApplication>

void StdDevFixture::SetUp()
{
    // The base setup runs first because sdm() and its database must exist before any table is made
    // here.
    HotelFixture::SetUp();
    sdm().CreateTablesFromModule<TFDMSTDTABLO>();
    run(QStringLiteral("CREATE TABLE KARTLAR (ID INT NOT NULL PRIMARY KEY, KODU NVARCHAR(10), "
                       "ADI NVARCHAR(50), SEHIR NVARCHAR(20), TARIH DATETIME, FIYAT FLOAT, "
                       "ADET INT, AKTIF BIT, SKODU NVARCHAR(20))"));
    // Row 3 has a null SKODU and row 5 has nulls in TARIH, FIYAT and ADET; many expected code
    // lists in the tests depend on exactly these six rows.
    const QVariantList rows[] = {
        { 1, "K01", "ALİ", "ANKARA", "2024-01-05 10:00:00", 5.5, 3, 1, ",S1," },
        { 2, "K02", "ALTAN", "İSTANBUL", "2024-01-31 23:10:00", 12.0, 5, 0, ",S2," },
        { 3, "K03", "BERK", "ANKARA", "2024-02-01 00:00:00", 5.0, 7, 1, QVariant() },
        { 4, "K04", "FALSETTO", "İZMİR", "2024-05-17 08:00:00", 100.0, 10, 0, ",S1,S2," },
        { 5, "K05", "O'NEIL", "ANKARA", QVariant(), QVariant(), QVariant(), 1, ",S3," },
        { 6, "K06", "MERT", "İSTANBUL", "2024-05-16 12:00:00", 1250.75, 1, 0, ",S2," },
    };
    for (const QVariantList &r : rows)
        run(QStringLiteral("INSERT INTO KARTLAR VALUES (?,?,?,?,?,?,?,?,?)"), r);
    UserLevel = 5;
    sdm().UserG = QStringLiteral("TEST");
    TableListFormName.clear();
}

void StdDevFixture::TearDown()
{
    // These globals outlive a single test, so they are reset here even when a test changed them
    // and then failed.
    UserLevel = 0;
    UserBranchCodes.clear();
    TableListFormName.clear();
    MdiModeOn = false;
    HotelFixture::TearDown();
}

db::Connection &StdDevFixture::company()
{
    if (!sdm().DB->isOpen())
        sdm().DB->open();
    return *sdm().DB;
}

void StdDevFixture::run(const QString &sql, const QVariantList &params)
{
    company().execute(sql, params);
}

QVariant StdDevFixture::value(const QString &sql, const QVariantList &params)
{
    return company().scalar(sql, params);
}

int StdDevFixture::formRows(const QString &key)
{
    return value(QStringLiteral("SELECT COUNT(*) FROM FORMLAR WHERE FORMADI=?"), { key }).toInt();
}

std::unique_ptr<TFStdDev> StdDevFixture::newForm(const QString &name, const QString &table)
{
    auto form = std::make_unique<TFStdDev>();
    form->setObjectName(name);
    form->setWindowTitle(QStringLiteral("Kartlar"));
    listOver(*form->tDBG, table);
    return form;
}

void StdDevFixture::listOver(TDDSet &list, const QString &table)
{
    list.setConnection(sdm().DB);
    list.seteTableName(table);
    list.seteOrder(QStringLiteral("ID"));
}

void StdDevFixture::show(QWidget &form)
{
    form.show();
    QApplication::processEvents();
}

QStringList StdDevFixture::codes(TFStdDev &form)
{
    return codesOf(form.tDBG);
}

QStringList StdDevFixture::codesOf(db::DataSet *set)
{
    QStringList list;
    if (!set || !set->active())
        return list;
    const db::Bookmark at = set->bookmark();
    for (set->first(); !set->eof(); set->next())
        list << set->fieldByName(QStringLiteral("KODU"))->asString();
    if (!at.isEmpty())
        set->gotoBookmark(at);
    return list;
}
