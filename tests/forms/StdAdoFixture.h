#pragma once
// The older standard form's test station: the standard form's hotel with the card table KARTLAR,
// a descendant TTestAdo with one control on its record page, and the layout file written as the
// family's Windows programs write it (Windows-1254, CRLF).
//
//   class MyTest : public StdAdoFixture {};
//   TEST_F(MyTest, X) { writeLayout(layoutText()); auto f = newAdo(); show(*f); }

#include "forms/StdAdo.h"
#include "forms/StdAdoUi.h"
#include "tests/forms/StdDevFixture.h"

#include <QByteArray>
#include <QLineEdit>
#include <QStringList>
#include <memory>

class TDDSet;
namespace db {
class DataSource;
}

// A descendant as the family writes them: its own control on the record page, the card table.
class TTestAdo : public TFStdAdo
{
    Q_OBJECT
public:
    explicit TTestAdo(QWidget *parent = nullptr);
    using TFStdAdo::ui; // the tests reach the form's widgets
    QLineEdit *EADI = nullptr; // bound by hand to ADI
    // A detail grid over KARTHAR (rows of the current card), when asked for.
    void addDetail();
    TDDSet *tDetay = nullptr;
    db::DataSource *dsDetay = nullptr;
};

class StdAdoFixture : public StdDevFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The form named `name` (layout "Tnm/<8 letters>.Tnm") over KARTLAR ordered by ID; not shown.
    std::unique_ptr<TTestAdo> newAdo(const QString &name = QStringLiteral("FKartListe"));
    static QStringList codes(TFStdAdo &form);

    // The layout file of the form name as the Windows programs write it.
    QString layoutPath(const QString &name = QStringLiteral("FKartListe"));
    void writeLayout(const QString &text, const QString &name = QStringLiteral("FKartListe"));
    QByteArray layoutBytes(const QString &name = QStringLiteral("FKartListe"));
    // A layout with the columns KODU, ADI, SEHIR, TARIH, FIYAT, ADET and `extra` lines appended.
    static QString layoutText(const QString &extra = {});
    // Messages shown since the last call, and cleared.
    QStringList takeMessages();
    // The list's lookup field SEHIRADI: KARTLAR's SEHIR to the city names of SEHIRLER ("Ankara
    // İli", ...); added before the form opens its list. Returns the open city set.
    TDDSet *addCityLookup(TTestAdo &form);
    // The record page's detail grid RDBD over KARTHAR with the lookup field KARTADI: KODU to the
    // card names of KARTLAR (the set returned, open).
    TDDSet *addRecordDetail(TTestAdo &form);
};
