/*
 * Builds a standard form over a small card table for the output tests. SetUp opens the demo hotel
 * connection when needed, creates the form tables and the card table, inserts three rows, and
 * raises the global user level to 9 with a fixed user and group. TearDown puts the level back to 0
 * and clears the table list form name, because both are globals that would otherwise leak into
 * later tests. newForm returns a form that the caller owns, bound to the card table and ordered by
 * ID. show displays a form and runs the event queue once.
 */
#pragma once
// A standard form over a small card table (KARTLAR: ID, KODU, ADI, FIYAT, EMAIL) for the output
// tests: the hotel fixture, the form tables, a user with every right and level 9.

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/DMStdTablo.h"
#include "data/VorlaneDB.h"
#include "forms/StdDev.h"
#include "platform/db/Connection.h"
#include "tests/support/HotelFixture.h"

#include <QApplication>
#include <memory>

class OutputFormFixture : public HotelFixture
{
protected:
    void SetUp() override
    {
        HotelFixture::SetUp();
        // HotelFixture may leave the connection closed; the table creation below needs it open.
        if (!sdm().DB->isOpen())
            sdm().DB->open();
        sdm().CreateTablesFromModule<TFDMSTDTABLO>();
        run(QStringLiteral("CREATE TABLE KARTLAR (ID INT NOT NULL PRIMARY KEY, KODU NVARCHAR(10), "
                           "ADI NVARCHAR(50), FIYAT FLOAT, EMAIL NVARCHAR(100))"));
        // The rows carry a name with a comma, quotes and angle brackets, a null price, and an
        // email with CR LF followed by a Bcc line, so outputs meet quoting, empty values and
        // embedded line breaks.
        const QVariantList rows[] = {
            { 1, "K01", "ŞÜKRÜ, \"Oda\" <1>", 5.5, "sukru@otel.example" },
            { 2, "K02", "ÇAĞLA", 12.25, "cagla@otel.example" },
            { 3, "K03", "İLKER", QVariant(), "ilker@otel.example\r\nBcc: x@y.example" },
        };
        for (const QVariantList &r : rows)
            run(QStringLiteral("INSERT INTO KARTLAR VALUES (?,?,?,?,?)"), r);
        // UserLevel and TableListFormName are globals, reset here and again in TearDown so each
        // test starts from the same rights.
        UserLevel = 9;
        sdm().UserG = QStringLiteral("TEST");
        sdm().User = QStringLiteral("AYSE");
        TableListFormName.clear();
    }
    void TearDown() override
    {
        UserLevel = 0;
        TableListFormName.clear();
        HotelFixture::TearDown();
    }
    void run(const QString &sql, const QVariantList &params = {})
    {
        sdm().DB->execute(sql, params);
    }
    // The object name FKartlar is the form name the design files are stored under, as in
    // RPRTSR/FKartlar. The title holds both a slash and a backslash.
    std::unique_ptr<TFStdDev> newForm()
    {
        auto form = std::make_unique<TFStdDev>();
        form->setObjectName(QStringLiteral("FKartlar"));
        form->setWindowTitle(QStringLiteral("Kartlar/Ön\\Büro"));
        form->tDBG->setConnection(sdm().DB);
        form->tDBG->seteTableName(QStringLiteral("KARTLAR"));
        form->tDBG->seteOrder(QStringLiteral("ID"));
        return form;
    }
    // processEvents lets the show take effect before the test goes on.
    static void show(TFStdDev &form)
    {
        form.show();
        QApplication::processEvents();
    }
};
