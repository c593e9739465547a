/*
 * Describes the company database's framework tables for TFDMSTDTABLO and seeds the pass list's
 * FORMLAR row. The wider tables get their column lists from helpers in the anonymous namespace.
 * RT_REPORTS is taken from the set-up module, so both databases carry one layout. Tables() builds
 * a static list once and the base constructor turns it into datasets. MakePassListForm works
 * directly on a db::Connection and needs no module instance.
 */
#include "data/DMStdTablo.h"

#include "platform/db/Connection.h"

using namespace schema;

namespace {

QList<TSchemaField> userColumns()
{
    QList<TSchemaField> f = { autoInc("USERID"), text("KODU", 15), text("ADI", 30),
        // SIFRESI holds the scrambled password, three digits a character.
        text("GOREVI", 15), text("DEPT", 15), text("SIFRESI", 100), boolean("SIFRESIFRELI"),
        text("DIL", 15), text("GRUBU", 15), boolean("YGRUBU"), smallint("YETKISI") };
    // Each name in these initializer lists becomes one column of the stated type, in the order
    // written. The user table ends up with 11 + 5 + 2 + 8 + 8 + 4 = 38 columns, USERID first.
    for (const char *n :
        { "YETKISIOTEL", "YETKISIPOS", "YETKISIORK", "YETKISIPERSONEL", "YETKISIPARVENIX" })
        f << smallint(n);
    f << text("SKODU", 100) << integer("SUBEID");
    for (const char *n :
        { "ONBURO", "STOK", "SANTRAL", "POS", "DOLMEX", "MUHASEBE", "PERSONEL", "RAPORLAR" })
        f << smallint(n);
    for (const char *n :
        { "ORK", "SATINALMA", "TICSET", "PARVENIX", "DEPOID", "MUHONAY", "DEPARTID", "USERGRUPID" })
        f << integer(n);
    f << smallint("COKLUCALISMA") << text("MASRAFMERKEZLERI", 500) << text("OZELKODLAR", 500)
      << boolean("PASIF");
    return f;
}

QList<TSchemaField> rightsColumns()
{
    // Five fixed columns, then one boolean per action name, 15 columns in all, keyed by the
    // auto-increment USERDID.
    QList<TSchemaField> f = { autoInc("USERDID"), integer("USERID"), text("FGRUBU", 15),
        text("KODU", 15), text("FORM", 100) };
    for (const char *n : { "LISTE", "EKLE", "YENILE", "SIL", "SEC", "COGALT", "YAZDIR", "DETAY",
             "RAPOR", "GORUNTULE" })
        f << boolean(n);
    return f;
}

QList<TSchemaField> formColumns()
{
    // FORMADI comes first, so the form name is the key; MakePassListForm looks its row up by
    // exactly this column.
    return { text("FORMADI", 50), text("CAPTION", 100), word("WSTATE"), integer("MAXKAYIT"),
        text("LBASLIK", 100), text("KBASLIK", 100), text("DBASLIK", 100), word("LGIRIS"),
        word("DGIRIS"), text("TARIHALANI", 15), text("TABALAN", 15), integer("TABGENISLIK"),
        text("TABSQL", 250), text("TABS", 150), text("ETABLENAME", 50), text("ECOLUMNS", 100),
        text("EORDER", 15), text("ZORUNLUALAN", 100), text("ETIKETLER", 250), memo("RDBDDIZAYN"),
        memo("DBDDIZAYN"), integer("WIDTH"), integer("HEIGHT"), integer("ETIKETPASIF"),
        integer("TASARIMAKTIF"), integer("KAYITSAYFASIAKTIF"), text("DETAYTABLO", 30),
        text("DETAYKEY", 30), text("MASTERKEY", 30), memo("FSCRIPT"), memo("SCRIPTEVENTS"),
        text("CLASSNAME", 50), integer("KAYITAKTIF"), text("EFILTER", 150), integer("TARIHARALIGI"),
        integer("FLEFT"), integer("FTOP") };
}

QList<TSchemaField> formDetailColumns()
{
    // The key FORMDETAYID is declared integer, not autoInc, so the server does not number these
    // rows itself.
    return { integer("FORMDETAYID"), text("FORMADI", 50), text("SAHIBI", 50), text("TABLOADI", 50),
        text("ALANADI", 50), text("ALANTIPI", 25), integer("ALANUZUNLUK"), text("ALANETIKETI", 100),
        integer("ETIKETUZAKLIGI"), integer("UST"), integer("SOL"), integer("YUKSEKLIK"),
        integer("GENISLIK"), boolean("GORUNUR"), integer("SIRALAMA"), text("LTABLOSQL", 255),
        text("LLISTEALANI", 50), text("LKEYALANI", 50), text("SECIMLISTESI", 255),
        text("OBJEADI", 100), text("CLASSNAME", 100), text("PARENT", 100), text("LVERIKAYNAGI", 50),
        text("CAPTION", 50) };
}

QList<TSchemaField> phoneBookColumns()
{
    QList<TSchemaField> f = { autoInc("COUNTER"), text("ADISOYADI", 50), text("DYERI", 30),
        text("BABAADI", 30), dateTime("DTARIHI"), text("CINSIYETI", 5), text("YAZISMA", 5),
        text("NOT", 250), text("FIRMA", 100) };
    for (const char *n : { "ISADRES", "ISADRES2", "ISADRES3" })
        f << text(n, 100);
    f << text("ISPKODU", 10) << text("VD", 30) << text("VDNO", 20) << text("EMAIL", 100);
    for (const char *n : { "ISTEL", "ISTEL2", "ISTEL3", "ISFAXNO", "CEPTEL" })
        f << text(n, 20);
    for (const char *n : { "EVADRES", "EVADRES2", "EVADRES3" })
        f << text(n, 100);
    f << text("EVPKODU", 10) << text("EVTEL", 20) << text("EVFAX", 20) << text("GRUBU", 30)
      << text("GOREVI", 30) << text("ARACTEL", 20) << text("NOTLAR", 250) << text("WEB", 100)
      << text("OzelKod1", 50) << text("OzelKod2", 50);
    return f;
}

// The report definitions have one layout in every database that holds them.
QList<TSchemaField> reportColumns()
{
    // The lookup is by exact, case-sensitive name in a freshly built set-up list. Without an
    // RT_REPORTS entry the table would be declared with no fields. It runs once, while the static
    // in Tables() is being built.
    for (const TSchemaTable &t : TSetupSchemaModule::Tables())
        if (t.name == QLatin1String("RT_REPORTS"))
            return t.fields;
    return {};
}

} // namespace

TFDMSTDTABLO::TFDMSTDTABLO(QObject *parent)
    : TSchemaModule(Tables(), parent)
{
}

const QList<TSchemaTable> &TFDMSTDTABLO::Tables()
{
    static const QList<TSchemaTable> tables = {
        { "SAYACLAR", { text("TABLENAME", 50), integer("SIRANO") } },
        { "CONFIG",
            { autoInc("CONFIGID"), text("PROGNAME", 50), text("SECTIONSTR", 250),
                text("KEYNAME", 250), text("VALUESTR", 2000), text("TYPES", 20),
                text("ALTERNATIVES", 1000) } },
        { "SUBELER",
            { integer("SUBEID"), text("SUBEKODU", 10), text("SUBEADI", 50),
                text("HOTELCONNSTR", 500), text("PERSONELCONNSTR", 500),
                text("ORKCONNSTR", 500) } },
        { "USER", userColumns() },
        { "USERD", rightsColumns() },
        { "DOVIZ", { text("KODU", 5), text("ADI", 50) } },
        { "DOVIZISL",
            { integer("DOVIZISLID"), dateTime("TARIH"), text("KODU", 5), floating("KUR1"),
                floating("KUR2"), floating("KUR3"), floating("KUR4"), floating("MBDOVSATIS"),
                floating("MBEFALIS"), floating("MBEFSATIS") } },
        { "LOG",
            { autoInc("LOGID"), dateTime("TARIH"), text("SAAT", 11), text("USER", 15),
                text("ISLEM", 50), text("TABLE", 50), memo("ICERIK1"), text("KAYITNO", 25),
                text("DEGISIKLIK", 100) } },
        { "PTARIH", { dateTime("TARIH") } },
        { "OTEL",
            { text("OTEL", 50), integer("ODASAYI"), integer("KISISAYI"), text("UNVAN", 250),
                text("ADRES", 250), text("VD", 30), text("VDNO", 15), text("YETKILI", 20),
                text("TEL", 20), text("FAX", 50), text("CEP", 20), text("OTELADI", 50) } },
        { "SBIRIM", { autoInc("BIRIMID"), text("BIRIM", 15) } },
        { "FORMLAR", formColumns() },
        { "MESAJ",
            { autoInc("ID"), dateTime("TARIH"), boolean("OKUNDU"), text("GONDEREN", 15),
                text("ALAN", 15), memo("MESAJ") } },
        { "REHBER", phoneBookColumns() },
        { "ERISIM",
            { autoInc("ERISIMID"), integer("USERID"), integer("SUBEID"), dateTime("TARIH"),
                dateTime("SAAT"), text("STATU", 1) } },
        { "RT_REPORTS", reportColumns() },
        { "FORMDETAY", formDetailColumns() },
    };
    return tables;
}

void TFDMSTDTABLO::MakePassListForm(db::Connection &connection, int recordLimit)
{
    // Without a FORMLAR table the call returns at once, inserting and changing nothing.
    if (!connection.tableExists(QStringLiteral("FORMLAR")))
        return;
    const QString form = PassListForm();
    const QString caption = PassListCaption();
    // Counts the rows already stored under the pass list's FORMADI; 0 means the row must be made
    // here.
    const int rows
        = connection
              .scalar(QStringLiteral("SELECT COUNT(*) FROM FORMLAR WHERE FORMADI=?"), { form })
              .toInt();
    if (rows == 0) {
        // The eight placeholders take, in order: form, caption, recordLimit, caption for LBASLIK,
        // KBASLIK and DBASLIK, form as ETABLENAME, and the required-field list. The SQL itself
        // writes TASARIMAKTIF 1, WSTATE 0, LGIRIS and DGIRIS 0, and empty text for EFILTER,
        // ECOLUMNS, EORDER and TARIHALANI.
        connection.execute(
            QStringLiteral("INSERT INTO FORMLAR (FORMADI, TASARIMAKTIF, CAPTION, WSTATE, MAXKAYIT, "
                           "LBASLIK, KBASLIK, DBASLIK, LGIRIS, DGIRIS, ETABLENAME, EFILTER, "
                           "ECOLUMNS, EORDER, ZORUNLUALAN, TARIHALANI, TARIHARALIGI) VALUES "
                           "(?, 1, ?, 0, ?, ?, ?, ?, 0, 0, ?, '', '', '', ?, '', 0)"),
            { form, caption, recordLimit, caption, caption, caption, form, PassRequiredFields() });
        // A row inserted just now is final; the checks below apply only to a row that was there
        // before the call.
        return;
    }
    // The row the standard form made from its design, untouched: entry open, no required
    // fields, the station's caption and table, and no edit of it in LOG. A LOG that cannot be
    // read tells nothing, so the row stays.
    const bool asMade
        = connection
              .scalar(QStringLiteral("SELECT COUNT(*) FROM FORMLAR WHERE FORMADI=? AND "
                                     "LGIRIS=1 AND (ZORUNLUALAN IS NULL OR ZORUNLUALAN='') AND "
                                     "CAPTION=? AND ETABLENAME=?"),
                  { form, caption, form })
              .toInt()
        == 1;
    // asMade needs a count of exactly 1. Two FORMADI rows that both match give 2, and so does
    // nothing here.
    if (!asMade || !connection.tableExists(QStringLiteral("LOG")))
        return;
    // TABLE is bracketed because it is an SQL keyword. KAYITNO is matched against the form name,
    // so any LOG row about this FORMLAR key counts as an edit.
    const int changes
        = connection
              .scalar(
                  QStringLiteral("SELECT COUNT(*) FROM LOG WHERE [TABLE]='FORMLAR' AND KAYITNO=?"),
                  { form })
              .toInt();
    // A single LOG row is enough to keep the row as it stands.
    if (changes > 0)
        return;
    // After this update LGIRIS is 0 and ZORUNLUALAN is filled, so on a later call asMade is false
    // and the update is not repeated. The trailing comma of PassRequiredFields is stored as
    // written.
    connection.execute(QStringLiteral("UPDATE FORMLAR SET LGIRIS=0, ZORUNLUALAN=? WHERE FORMADI=?"),
        { PassRequiredFields(), form });
}
