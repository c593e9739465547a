/*
 * Builds the older standard form's test station. TTestAdo is a TFStdAdo descendant whose EADI edit
 * is bound by hand to the list record's ADI through dsDBG's signals, and whose detail set over
 * KARTHAR is added on request. StdAdoFixture::SetUp creates and fills KARTHAR and SEHIRLER on top
 * of the base fixture, and TearDown puts the global switches back before the base tears down. The
 * helpers attach lookup fields (SEHIRADI on the list, KARTADI on a record-detail set), make forms
 * over KARTLAR, and write or read the layout file under an eight-letter name in Windows-1254 with
 * CRLF line ends. addCityLookup must run before the form opens its list.
 */
#include "tests/forms/StdAdoFixture.h"

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/grid/GridView.h"
#include "platform/sys/CodePage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>

// The object name matches the fixture's default layout name.
TTestAdo::TTestAdo(QWidget *parent)
    : TFStdAdo(parent)
{
    setObjectName(QStringLiteral("FKartListe"));
    setWindowTitle(QStringLiteral("Kart Listesi"));
    EADI = new QLineEdit(ui->Panel3);
    EADI->setObjectName(QStringLiteral("EADI"));
    EADI->setGeometry(120, 20, 250, 22);
    // The descendant's own binding: the edit shows and writes ADI of the list record.
    auto show = [this] {
        if (!EADI)
            return;
        db::DataSet *list = listDataSet();
        db::Field *f = list && list->active() ? list->findField(QStringLiteral("ADI")) : nullptr;
        if (!EADI->isModified())
            EADI->setText(f ? f->asString() : QString());
    };
    // The edit is refreshed on every move, state change and data change of the list's source.
    connect(dsDBG, &db::DataSource::scrolled, this, show);
    connect(dsDBG, &db::DataSource::stateChanged, this, show);
    connect(dsDBG, &db::DataSource::dataChanged, this, show);
    // textEdited fires only for the user's typing, not for setText in show, so a refresh never
    // writes back.
    connect(EADI, &QLineEdit::textEdited, this, [this](const QString &text) {
        db::DataSet *list = listDataSet();
        if (!list || !list->active())
            return;
        // A browsing list is put into edit before ADI is set; a list already editing or inserting
        // takes the text as it is.
        if (list->state() == db::dsBrowse)
            list->edit();
        list->fieldByName(QStringLiteral("ADI"))->setAsString(text);
        // Clearing the flag lets the next refresh show the record's value again.
        EADI->setModified(false);
    });
}

void TTestAdo::addDetail()
{
    // Owned by the form and set to KARTHAR ordered by HARID on FSDM's connection, but not opened
    // here; DBD shows it through dsDetay.
    tDetay = new TDDSet(this);
    tDetay->setObjectName(QStringLiteral("tDetay"));
    tDetay->setConnection(FSDM->DB);
    tDetay->seteTableName(QStringLiteral("KARTHAR"));
    tDetay->seteOrder(QStringLiteral("HARID"));
    dsDetay = new db::DataSource(this);
    dsDetay->setDataSet(tDetay);
    ui->DBD->setDataSource(dsDetay);
}

void StdAdoFixture::SetUp()
{
    StdDevFixture::SetUp();
    // KARTHAR holds two moves for card K01 and one for K02.
    run(QStringLiteral("CREATE TABLE KARTHAR (HARID INT NOT NULL PRIMARY KEY, KODU NVARCHAR(10), "
                       "ACIKLAMA NVARCHAR(50), BORC FLOAT, ALACAK FLOAT)"));
    run(QStringLiteral("INSERT INTO KARTHAR VALUES (1,'K01','Açılış',100,0),(2,'K01','Ödeme',0,40),"
                       "(3,'K02','Fatura',25.5,0)"));
    run(QStringLiteral("CREATE TABLE SEHIRLER (SEHIR NVARCHAR(20) NOT NULL PRIMARY KEY, "
                       "ADI NVARCHAR(30))"));
    // Three cities whose keys carry the dotted capital İ, with their names in ADI.
    run(QStringLiteral("INSERT INTO SEHIRLER VALUES ('ANKARA','Ankara İli'),"
                       "('İSTANBUL','İstanbul İli'),('İZMİR','İzmir İli')"));
    // Reset here and in TearDown so that one test's limit never reaches the next test.
    StdListRecordLimit = 100;
    // Messages start empty, so takeMessages sees only the test's own.
    recorder().clear();
}

TDDSet *StdAdoFixture::addCityLookup(TTestAdo &form)
{
    // The city set is owned by the form and opened here, sorted by SEHIR, before the lookup refers
    // to it.
    auto *cities = new TDDSet(&form);
    cities->setObjectName(QStringLiteral("tSehirler"));
    cities->setConnection(sdm().DB);
    cities->seteTableName(QStringLiteral("SEHIRLER"));
    cities->seteOrder(QStringLiteral("SEHIR"));
    cities->open();
    // SEHIRADI, 30 characters: the list's SEHIR is looked up in the cities' SEHIR and shows their
    // ADI, so 'ANKARA' shows 'Ankara İli'.
    form.tDBG->addLookupField(QStringLiteral("SEHIRADI"), db::ftString, 30, QStringLiteral("SEHIR"),
        cities, QStringLiteral("SEHIR"), QStringLiteral("ADI"));
    return cities;
}

TDDSet *StdAdoFixture::addRecordDetail(TTestAdo &form)
{
    // The card set, opened and ordered by ID, serves as the lookup's source.
    auto *cards = new TDDSet(&form);
    cards->setObjectName(QStringLiteral("tKartlar"));
    cards->setConnection(sdm().DB);
    cards->seteTableName(QStringLiteral("KARTLAR"));
    cards->seteOrder(QStringLiteral("ID"));
    cards->open();
    // The moves set is left closed; KARTADI looks up its KODU in the cards' KODU and shows their
    // ADI, up to 50 characters.
    auto *moves = new TDDSet(&form);
    moves->setObjectName(QStringLiteral("tKayitDetay"));
    moves->setConnection(sdm().DB);
    moves->seteTableName(QStringLiteral("KARTHAR"));
    moves->seteOrder(QStringLiteral("HARID"));
    moves->addLookupField(QStringLiteral("KARTADI"), db::ftString, 50, QStringLiteral("KODU"),
        cards, QStringLiteral("KODU"), QStringLiteral("ADI"));
    auto *source = new db::DataSource(&form);
    source->setDataSet(moves);
    form.ui->RDBD->setDataSource(source);
    // The card set is returned, not the moves, so that tests can check the lookup source.
    return cards;
}

void StdAdoFixture::TearDown()
{
    // The global switches return to their defaults before the base fixture tears down.
    StdListRecordLimit = 100;
    TranslationOn = false;
    FormLogOn = false;
    StdDevFixture::TearDown();
}

std::unique_ptr<TTestAdo> StdAdoFixture::newAdo(const QString &name)
{
    auto form = std::make_unique<TTestAdo>();
    form->setObjectName(name);
    // listOver points the list set tDBG at KARTLAR; the form is neither shown nor opened here.
    listOver(*form->tDBG, QStringLiteral("KARTLAR"));
    return form;
}

QStringList StdAdoFixture::codes(TFStdAdo &form)
{
    return codesOf(form.listDataSet());
}

QString StdAdoFixture::layoutPath(const QString &name)
{
    // Only the first eight characters of the name reach the path, so "FKartListe" gives
    // "FKartLis".
    return sdm().TnmFilePath(name.left(8));
}

void StdAdoFixture::writeLayout(const QString &text, const QString &name)
{
    const QString path = layoutPath(name);
    // The layout folder is created when it is missing, so a fresh station can take the file.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // On failure ASSERT_TRUE leaves the helper without writing.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QString crlf = text;
    // Line ends are first all made LF so that existing CRLFs are not doubled, then all made CRLF:
    // "a\r\nb\n" becomes "a\nb\n" and then "a\r\nb\r\n".
    crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    // sys::encode writes the text in Windows-1254, where each Turkish letter takes one byte.
    file.write(sys::encode(crlf, "CP1254"));
}

QByteArray StdAdoFixture::layoutBytes(const QString &name)
{
    QFile file(layoutPath(name));
    // A missing or unreadable file gives an empty array.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString StdAdoFixture::layoutText(const QString &extra)
{
    // Each [Alanlar] line is FIELD=Title,width. The text ends with a newline, so extra starts on
    // its own line and joins [Alanlar] unless it opens a section of its own.
    return QStringLiteral("[Gorunum]\n"
                          "Ilk Form Buyuklugu (1:Normal,2:Max)=1\n"
                          "[Max]\n"
                          "Açılırken Max Kayıt=100\n"
                          "[Genel]\n"
                          "Tarih Filitresi Aktif=0\n"
                          "Listeden Bilgi Girilemesin=0\n"
                          "Detay Listeden Bilgi Girilemesin=0\n"
                          "[Başlık]\n"
                          "Liste Başlığı=Kart Listesi\n"
                          "Kart Başlığı=Kart Bilgisi\n"
                          "Detay Başlığı=Hareketler :KODU ADI :ADI\n"
                          "[Ilk Formdaki Tab Ayarlari]\n"
                          "Tab de kullanilacak Alan=\n"
                          "Tab Genisligi=0\n"
                          "[Alanlar]\n"
                          "KODU=Kodu,60\n"
                          "ADI=Adı Soyadı,150\n"
                          "SEHIR=Şehir,90\n"
                          "TARIH=Tarih,80\n"
                          "FIYAT=Fiyat,70\n"
                          "ADET=Adet,50\n")
        + extra;
}

QStringList StdAdoFixture::takeMessages()
{
    // Read and cleared together, so each call returns only the messages since the last one.
    const QStringList texts = recorder().texts();
    recorder().clear();
    return texts;
}
