/*
 * Implements the dictionary editor window and its commands over the LANGDICT table. The
 * constructor binds the list data set (tDBG) to the set-up database and tServer to the central
 * copy, then builds the designed actions, adds them to the menus and connects each one to its
 * slot. The collecting commands feed words to the module and then reopen the list. The XML import
 * and the key merge write through the list's connection inside one transaction, and roll back and
 * rethrow on any failure. The central exchange and machine translation work on the selected list
 * records one at a time, posting each row as they go.
 */
#include "forms/LangDictEditor.h"

#include "core/LanguageDictionary.h"
#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "forms/LangDict.h"
#include "forms/MachineTranslate.h"
#include "forms/StdDevUi.h"
#include "platform/db/AdoXml.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/grid/GridView.h"
#include "platform/ui/Application.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/WaitCursor.h"

#include "ui_LangDictEditor.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <utility>

namespace {

// The one editor instance that ShowLangDictEditor hands to the module's ShowChildForm.
TFLangDict *FLangDict = nullptr;
QPointer<QWidget> s_nextCaller; // the form ShowLangDictEditor opens the editor for

// Columns that FixDictionarySql groups by or drops instead of merging with MAX; every other
// LANGDICT column counts as a translation.
const char *const KeyColumns[] = { "ID", "APPNAME", "TYPE", "TR" };

// Compares names without regard to case, so "tr" and "Id" count as key columns too.
bool isKeyColumn(const QString &name)
{
    for (const char *k : KeyColumns)
        if (name.compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The Turkish letters ENGCAPITAL replaces, in its order, with what replaces them.
const struct
{
    // Both dotted and dotless i end as I, so "şık" folds to "SIK" once UPPER has run.
    // EngCapitalBody and FoldedKeySql both walk this table in order.
    const char16_t *from;
    const char *to;
} Folds[] = { { u"Ç", "C" }, { u"Ş", "S" }, { u"Ğ", "G" }, { u"Ö", "O" }, { u"Ü", "U" },
    { u"İ", "I" }, { u"ç", "C" }, { u"ş", "S" }, { u"ğ", "G" }, { u"ö", "O" }, { u"ü", "U" },
    { u"ı", "I" }, { u"i", "I" } };

// A missing field gives the same empty text as an empty value, so callers cannot tell the two
// apart.
QString text(db::DataSet *set, const QString &field)
{
    db::Field *f = set->findField(field);
    return f ? f->asString() : QString();
}

} // namespace

TFLangDict::TFLangDict(QWidget *parent)
    : TFStdDev(parent)
    , dictionaryUi(std::make_unique<Ui::TFLangDict>())
{
    setObjectName(QStringLiteral("FLangDict"));
    // Without the module, both data sets get no connection.
    tDBG->setConnection(FSDM ? FSDM->DBSetup : nullptr);
    tDBG->seteTableName(QStringLiteral("LANGDICT"));
    // The list's column captions.
    FieldCaptions = {
        { QStringLiteral("APPNAME"), QStringLiteral("App") },
        { QStringLiteral("TYPE"), QStringLiteral("Type") },
        { QStringLiteral("TR"), QStringLiteral("Turkish") },
        { QStringLiteral("EN"), QStringLiteral("English") },
        { QStringLiteral("NOTE"), QStringLiteral("Notes") },
        { QStringLiteral("DE"), QStringLiteral("German") },
        { QStringLiteral("NL"), QStringLiteral("Dutch") },
        { QStringLiteral("FR"), QStringLiteral("French") },
        { QStringLiteral("RU"), QStringLiteral("Russian") },
        { QStringLiteral("IT"), QStringLiteral("Italian") },
        { QStringLiteral("AR"), QStringLiteral("Arabic") },
        { QStringLiteral("FA"), QStringLiteral("Persian") },
    };
    // The central table is reached through its own data set and the central connection, so it can
    // be opened and closed for each record without touching the list.
    tServer = new TDDSet(this);
    tServer->setObjectName(QStringLiteral("tServer"));
    tServer->setConnection(FSDM ? FSDM->dbVORLANE : nullptr);
    tServer->seteTableName(QStringLiteral("LANGDICT"));
    tServer->seteColumns(
        QStringLiteral("ID, APPNAME, [TYPE], TR, EN, NOTE, DE, NL, FR, RU, IT, AR"));
    // The global may outlive its form; only the opener's own, guarded, pointer is taken.
    CallerForm = s_nextCaller;

    // The actions exist only after setupUi, so the menu and connection steps must follow it.
    dictionaryUi->setupUi(this);
    addCommandsToMenus();
    connectCommands();
}

// The dictionary's commands join the standard form's menu bar, and its list menu offers them too.
void TFLangDict::addCommandsToMenus()
{
    // The same three entries go on both the standard menu bar and the list's popup menu.
    const Ui::TFLangDict &d = *dictionaryUi;
    for (QWidget *menu :
        { static_cast<QWidget *>(ui->StdMenu), static_cast<QWidget *>(ui->DBGPopup) })
        menu->addActions({ d.FormdakiKelimeleriEkle1, d.SunucudanBul1, d.Dier1->menuAction() });
}

void TFLangDict::connectCommands()
{
    const Ui::TFLangDict &d = *dictionaryUi;
    // Each action is paired with its slot here. A new command needs an entry in this table as well
    // as in the designed UI.
    const std::pair<QAction *, void (TFLangDict::*)()> commands[] = {
        { d.FormdakiKelimeleriEkle1, &TFLangDict::FormdakiKelimeleriEkle1Click },
        { d.SunucudanBul1, &TFLangDict::SunucudanBul1Click },
        { d.AnaFormdakiKelimeleriEkle1, &TFLangDict::AnaFormdakiKelimeleriEkle1Click },
        { d.DataModldekiKelimeleriEkle1, &TFLangDict::DataModldekiKelimeleriEkle1Click },
        { d.XMLOlarakSakla1, &TFLangDict::XMLOlarakSakla1Click },
        { d.XMLdenGncelle1, &TFLangDict::XMLdenGncelle1Click },
        { d.FixDictonary1, &TFLangDict::FixDictonary1Click },
        { d.SeiliOlanlarGoogledanevir1, &TFLangDict::SeiliOlanlarGoogledanevir1Click },
        { d.Seillikelimelerisunucudagncelle1, &TFLangDict::Seillikelimelerisunucudagncelle1Click },
    };
    for (const auto &[action, handler] : commands)
        ui::connectGuarded(action, &QAction::triggered, this, handler);
}

TFLangDict::~TFLangDict() = default;

// Built once on first call. NL is read from the central table but is not in this list, so it is
// never exchanged.
const QStringList &TFLangDict::ExchangedLanguages()
{
    static const QStringList languages = { QStringLiteral("EN"), QStringLiteral("FR"),
        QStringLiteral("DE"), QStringLiteral("RU"), QStringLiteral("AR"), QStringLiteral("IT") };
    return languages;
}

TFLangDict::FileChooser &TFLangDict::fileChooser()
{
    // Returned by reference so it can be reassigned. The default sends `save` true to the module's
    // save dialog and false to its open dialog.
    static FileChooser chooser = [](bool save, const QString &filter, const QString &title) {
        return save ? TFSDM::PickSaveFileName(filter, title)
                    : TFSDM::PickOpenFileName(filter, title);
    };
    return chooser;
}

// ---- collecting words ----

void TFLangDict::requireTranslation()
{
    // Guards all three collecting commands: with translation off they stop here with an error,
    // before any wait window is involved.
    if (!TranslationOn)
        FSDM->ShowErrorAndAbort(QStringLiteral("Türkçe olduğu için çevrilmez."));
}

namespace {
// However a collection ends, its wait window goes with it.
class WaitFormClosed
{
public:
    WaitFormClosed() = default;
    // Runs on a normal return and when a command throws, so the wait window is closed either way.
    ~WaitFormClosed() { FSDM->CloseWaitForm(); }
    WaitFormClosed(const WaitFormClosed &) = delete;
    WaitFormClosed &operator=(const WaitFormClosed &) = delete;
};
} // namespace

void TFLangDict::afterCollecting()
{
    setFocus();
    // Reopens the list so that the words just added appear in it.
    tDBG->CloseOpen();
}

void TFLangDict::addWords(const QStringList &words)
{
    // Blank or whitespace-only texts are skipped. Each word is added with kind 0 and no module.
    for (const QString &word : words)
        if (!word.trimmed().isEmpty())
            FSDM->AddDictionaryWord(word, 0, QString());
}

void TFLangDict::FormdakiKelimeleriEkle1Click()
{
    requireTranslation();
    const WaitFormClosed closed;
    // With no live opener, for example after it was closed, nothing is collected, but the list is
    // still reopened.
    if (CallerForm)
        FSDM->CollectFormWords(CallerForm);
    afterCollecting();
}

void TFLangDict::AnaFormdakiKelimeleriEkle1Click()
{
    requireTranslation();
    const WaitFormClosed closed;
    QWidget *main = nullptr;
    // Names are tried in this order across all top-level widgets, so an FMain beats an FMainS
    // whatever their window order. Only when no name matches is the first QMainWindow taken.
    for (const char *name : { "FMain", "FMainS", "FYBXMain" }) {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name)) {
                main = w;
                break;
            }
        if (main)
            break;
    }
    if (!main)
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<QMainWindow *>(w)) {
                main = w;
                break;
            }
    // Translating enters every text the dictionary lacks.
    if (main)
        FSDM->TranslateComponentTree(main);
    afterCollecting();
}

void TFLangDict::DataModldekiKelimeleriEkle1Click()
{
    requireTranslation();
    const WaitFormClosed closed;
    // The module's texts are its design's: translation never rewrites them in place.
    QStringList words;
    // Captions and joined list keys are collected, but edit-button captions (joinedButtons) are
    // not.
    for (const TComponentWords &component : CollectComponentTexts(FSDM)) {
        words << component.captions;
        if (!component.joinedItems.isEmpty())
            words << component.joinedItems;
    }
    addWords(words);
    afterCollecting();
}

// ---- XML ----

void TFLangDict::XMLOlarakSakla1Click()
{
    const QString path = fileChooser()(
        true, QStringLiteral("XML Data (*.xml)|*.xml"), QStringLiteral("XML Dosyası Oluştur"));
    if (path.isEmpty())
        return;
    // The list is opened first, so the file holds the table's rows even when the list was closed.
    if (!tDBG->active())
        tDBG->open();
    db::SaveAdoXml(*tDBG, path);
}

int TFLangDict::ImportXml(const QString &path)
{
    const db::AdoRowset file = db::LoadAdoXml(path);
    db::Connection *c = tDBG->connection();
    // Only columns of the table are written, matched without regard to case.
    QHash<QString, QString> columns;
    // Maps each upper-cased column name to its real spelling, so a file attribute "en" is written
    // to the table's own EN column.
    for (const QString &name : c->fieldNames(QStringLiteral("LANGDICT")))
        columns.insert(name.toUpper(), name);
    TFSDM::WaitScope wait(FSDM);
    FSDM->ShowWaitForm(FSDM->TranslateOrKeep(QStringLiteral("Dil dosyası aktarımı başlıyor")));
    // Counts every row in the file, including the rows skipped below, and this count is what the
    // function returns.
    const int total = int(file.rows.size());
    c->beginTrans();
    try {
        int number = 0;
        for (const QHash<QString, QString> &row : file.rows) {
            ++number;
            FSDM->SetWaitFormText(FSDM->TranslateFmt(
                QStringLiteral("Dil dosyası aktarılıyor...(%d / %d)"), { total, number }));
            // An absent attribute is the format's NULL; as a key part it is the empty text.
            auto value = [&row](const char *name) {
                for (auto it = row.constBegin(); it != row.constEnd(); ++it)
                    if (it.key().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                        return it.value();
                return QStringLiteral("");
            };
            const QString tr = value("TR");
            // A row without TR has no key and is neither inserted nor updated.
            if (tr.isEmpty())
                continue;
            // A message row has no module: NULL and '' are the same key, and a word and a
            // message with one text are two rows.
            const QVariant id = c->scalar(
                QStringLiteral("SELECT ID FROM LANGDICT WHERE TR=? AND ISNULL(APPNAME,'')=? AND "
                               "ISNULL([TYPE],0)=?"),
                { tr, value("APPNAME"), value("TYPE").toInt() });
            QStringList names;
            QVariantList values;
            for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
                const QString column = columns.value(it.key().toUpper());
                // Unknown attributes, empty values and ID are left out, so an update never clears
                // an existing translation.
                if (column.isEmpty() || it.value().isEmpty()
                    || column.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
                    continue;
                names << column;
                // TYPE is bound as an integer and everything else as text; a non-numeric TYPE
                // becomes 0.
                values << (column.compare(QLatin1String("TYPE"), Qt::CaseInsensitive) == 0
                        ? QVariant(it.value().toInt())
                        : QVariant(it.value()));
            }
            if (names.isEmpty())
                continue;
            QStringList quoted;
            for (const QString &n : std::as_const(names))
                quoted << db::writtenDialect().identifier(n);
            if (id.isValid() && !id.isNull()) {
                QStringList sets;
                for (const QString &n : std::as_const(quoted))
                    sets << n + QStringLiteral("=?");
                // ID is appended after the SET values to fill the final WHERE placeholder.
                values << id;
                c->execute(QStringLiteral("UPDATE LANGDICT SET ") + sets.join(QLatin1Char(','))
                        + QStringLiteral(" WHERE ID=?"),
                    values);
            } else {
                c->execute(QStringLiteral("INSERT INTO LANGDICT (") + quoted.join(QLatin1Char(','))
                        + QStringLiteral(") VALUES (")
                        + QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','))
                        + QLatin1Char(')'),
                    values);
            }
        }
        c->commitTrans();
    } catch (...) {
        // Any failure undoes the whole file, including rows already written, and rethrows once the
        // wait window is closed and the list reopened.
        if (c->inTransaction())
            c->rollbackTrans();
        FSDM->CloseWaitForm();
        tDBG->CloseOpen();
        throw;
    }
    FSDM->CloseWaitForm();
    tDBG->CloseOpen();
    return total;
}

void TFLangDict::XMLdenGncelle1Click()
{
    const QString path = fileChooser()(
        false, QStringLiteral("XML Data (*.xml)|*.xml"), QStringLiteral("XML Dosyası Aç"));
    if (path.isEmpty())
        return;
    ImportXml(path);
}

// ---- merging keys ----

QString TFLangDict::EngCapitalBody()
{
    // Only the parameter list and body; CreateVersionedFunction supplies the CREATE FUNCTION and
    // the name.
    QString body = QStringLiteral("(@VERI NVARCHAR(1000)) RETURNS NVARCHAR(1000) AS BEGIN "
                                  "DECLARE @YENIVERI varchar(1000) SET @YENIVERI = @VERI ");
    for (const auto &f : Folds)
        body += QStringLiteral("SET @YENIVERI = REPLACE(@YENIVERI, N'") + QString::fromUtf16(f.from)
            + QStringLiteral("', '") + QLatin1String(f.to) + QStringLiteral("') ");
    // Ampersands are removed after the letter replacements, so "&Kaydet" and "KAYDET" fold to the
    // same key.
    body += QStringLiteral("SET @YENIVERI = REPLACE(@YENIVERI, '&', '') "
                           "RETURN UPPER(@YENIVERI) END");
    return body;
}

QString TFLangDict::FoldedKeySql(const QString &column, const db::Dialect &dialect)
{
    // SQLite's REPLACE compares exactly, and its UPPER raises ASCII only: the Turkish letters
    // are replaced first, as the server's function does.
    QString sql = column;
    // Each pass wraps the previous text, so Folds[0] ends up innermost. For TR this gives
    // REPLACE(REPLACE(TR,'Ç','C'),'Ş','S') and so on through all thirteen pairs.
    for (const auto &f : Folds)
        sql = QStringLiteral("REPLACE(") + sql + QStringLiteral(",'") + QString::fromUtf16(f.from)
            + QStringLiteral("','") + QLatin1String(f.to) + QStringLiteral("')");
    return dialect.pick(QStringLiteral("dbo.ENGCAPITAL(") + column + QLatin1Char(')'),
        QStringLiteral("UPPER(REPLACE(") + sql + QStringLiteral(",'&',''))"));
}

QStringList TFLangDict::FixDictionarySql(const QStringList &columns, const db::Dialect &dialect)
{
    QStringList translations;
    for (const QString &c : columns)
        if (!isKeyColumn(c))
            translations << c;
    // TR is stored as its folded form, so merged rows keep the upper-case, Turkish-free text as
    // their key.
    const QString key = FoldedKeySql(QStringLiteral("TR"), dialect);
    QString insert = QStringLiteral("INSERT INTO LANGDICT (APPNAME,[TYPE],TR");
    QString select = QStringLiteral(" SELECT APPNAME,[TYPE],") + key;
    for (const QString &c : std::as_const(translations)) {
        insert += u',' + dialect.identifier(c);
        // Within a group, each translation column takes the greatest value among the merged rows,
        // and '' when all are NULL.
        select += QStringLiteral(",ISNULL(MAX(") + dialect.identifier(c) + QStringLiteral("),'')");
    }
    insert += QLatin1Char(')');
    const QString from = dialect.pick(QStringLiteral(" FROM #LD"), QStringLiteral(" FROM temp.LD"));
    // Example: rows ("Kaydet", EN "Save") and ("KAYDET", DE "Speichern") with the same APPNAME and
    // TYPE become one row: TR "KAYDET", EN "Save", DE "Speichern". IDs are not copied, so merged
    // rows get new ones.
    const QString grouped = insert + select + from + QStringLiteral(" GROUP BY APPNAME,") + key
        + QStringLiteral(",[TYPE]");
    // The SQL Server form needs three statements. The SQLite form needs five, because the delete
    // is a separate statement and the temporary table is dropped at the end.
    return dialect.pick(
        QStringList { QStringLiteral("  IF OBJECT_ID('tempdb..#LD') IS NOT NULL  DROP TABLE #LD"),
            QStringLiteral("SELECT * INTO #LD FROM LANGDICT DELETE FROM LANGDICT"), grouped },
        QStringList { QStringLiteral("DROP TABLE IF EXISTS temp.LD"),
            QStringLiteral("CREATE TEMP TABLE LD AS SELECT * FROM LANGDICT"),
            QStringLiteral("DELETE FROM LANGDICT"), grouped,
            QStringLiteral("DROP TABLE temp.LD") });
}

void TFLangDict::FixDictonary1Click()
{
    // The function is created on the list's own connection, the same one the merge statements run
    // on.
    db::Connection *c = tDBG->connection();
    // SQLite has no SQL functions: the fold is written out in place there (FoldedKeySql).
    FSDM->CreateVersionedFunction(
        QStringLiteral("1"), QStringLiteral("ENGCAPITAL"), EngCapitalBody(), c, true, true);
    QStringList columns;
    // ID is excluded so the insert lets the table assign new IDs.
    for (const QString &name : c->fieldNames(QStringLiteral("LANGDICT")))
        if (name.compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0)
            columns << name;
    const QStringList steps = FixDictionarySql(columns, c->dialect());
    // The list stays closed while the table is rewritten and is reopened whether the merge commits
    // or fails.
    tDBG->close();
    // The copy, the delete and the insert stand or fall together.
    c->beginTrans();
    try {
        for (const QString &sql : steps)
            c->execute(sql);
        c->commitTrans();
    } catch (...) {
        if (c->inTransaction())
            c->rollbackTrans();
        tDBG->open();
        throw;
    }
    tDBG->open();
    FSDM->ShowMsg(QStringLiteral("Dictonary is fixed !"));
}

// ---- the central copy ----

QList<int> TFLangDict::selectedRecords() const
{
    QList<int> rows;
    // Nothing is selected when the list is closed or empty.
    if (!tDBG->active() || tDBG->isEmpty())
        return rows;
    // Grid rows count from zero and the record numbers from one, so grid row 0 is record 1. With
    // no selection, only the current record is used.
    for (int row : ui->DBG->selectedRows())
        rows << row + 1;
    if (rows.isEmpty())
        rows << tDBG->recNo();
    return rows;
}

void TFLangDict::copyFromServer(bool toServer)
{
    const QList<int> records = selectedRecords();
    if (records.isEmpty())
        return;
    // Where the central copy is, is an installation setting; without it nothing is touched.
    db::Connection *central = tServer->connection();
    // Every record-dependent step follows this check, so nothing local or central is changed
    // without a central connection.
    if (!central)
        FSDM->ShowErrorAndAbort(QStringLiteral("Merkez sözlük bağlantısı yok."));
    if (!central->isOpen()) {
        try {
            central->open();
        } catch (const ui::SilentAbort &) {
            throw;
        } catch (const std::exception &e) {
            FSDM->ShowErrorMsg(QStringLiteral("Merkez sözlüğe bağlanılamadı; Database.Ini "
                                              "[Vorlane Merkez] bölümünü kontrol ediniz."),
                e);
            throw ui::SilentAbort();
        }
    }
    for (int record : records) {
        tDBG->setRecNo(record);
        const QString tr = text(tDBG, QStringLiteral("TR"));
        tServer->close();
        // The central row is found by TR alone; its module and kind do not take part in the match.
        tServer->seteFilter(QStringLiteral("TR=") + TFSDM::SqlQuoted(tr));
        FSDM->ShowWaitForm(tr
            + (toServer ? QStringLiteral(" is updated...") : QStringLiteral(" is translating...")));
        try {
            tServer->open();
            if (!toServer) {
                if (!tServer->isEmpty()) {
                    bool changed = false;
                    for (const QString &language : ExchangedLanguages()) {
                        db::Field *local = tDBG->findField(language);
                        const QString remote = text(tServer, language);
                        // Only empty local languages are filled, so existing translations are
                        // never overwritten. The row is posted once, and only if something
                        // changed.
                        if (local && !remote.isEmpty() && local->asString().isEmpty()) {
                            if (tDBG->state() == db::dsBrowse)
                                tDBG->edit();
                            local->setAsString(remote);
                            changed = true;
                        }
                    }
                    if (changed)
                        PostListDataSet();
                }
            } else {
                // When the central side has no row for TR, one is appended; otherwise the matching
                // row is edited.
                const bool fresh = tServer->isEmpty();
                if (fresh)
                    tServer->append();
                else
                    tServer->edit();
                tServer->fieldByName(QStringLiteral("TR"))->setAsString(tr);
                if (fresh) {
                    // A new central row keeps the kind and module of the local one.
                    for (const char *name : { "TYPE", "APPNAME" })
                        if (db::Field *local = tDBG->findField(QLatin1String(name));
                            local && !local->isNull())
                            tServer->fieldByName(QLatin1String(name))->setValue(local->value());
                }
                for (const QString &language : ExchangedLanguages()) {
                    const QString local = text(tDBG, language);
                    db::Field *remote = tServer->findField(language);
                    // The upload also fills only empty central fields, so translations already in
                    // the central copy are kept.
                    if (remote && !local.isEmpty() && remote->asString().isEmpty())
                        remote->setAsString(local);
                }
                tServer->post();
            }
        } catch (...) {
            // A pending insert or edit on the central row is cancelled before the error goes on.
            // Records handled before the failure stay posted, and the records after it are not
            // tried.
            if (tServer->active() && tServer->state() != db::dsBrowse)
                tServer->cancel();
            tServer->close();
            FSDM->CloseWaitForm();
            throw;
        }
        tServer->close();
        FSDM->CloseWaitForm();
    }
}

void TFLangDict::SunucudanBul1Click()
{
    copyFromServer(false);
}

void TFLangDict::Seillikelimelerisunucudagncelle1Click()
{
    // Uploading needs the technician code; refusing it does nothing.
    if (!FSDM->AskTechnicianCode())
        return;
    copyFromServer(true);
}

// ---- machine translation ----

void TFLangDict::SeiliOlanlarGoogledanevir1Click()
{
    if (TLanguageDictionary::isTurkishOrEmpty(UserLanguage))
        FSDM->ShowErrorAndAbort(QStringLiteral("Login olurken lütfen yabancı bir dil seçiniz"));
    const QString language = UserLanguage.trimmed().toUpper();
    // The target column is UserLanguage upper-cased, for example "en" becomes the EN column, and
    // it has to exist in the list.
    if (!tDBG->active() || !tDBG->findField(language))
        FSDM->ShowErrorAndAbort(QStringLiteral("Sözlükte bu dilin sütunu yok: ") + language);
    TTranslationService service;
    QString why;
    if (!LoadTranslationService(service, &why))
        FSDM->ShowErrorAndAbort(why);
    int failed = 0;
    QString firstFailure;
    ui::WaitCursor cursor;
    for (int record : selectedRecords()) {
        tDBG->setRecNo(record);
        // Rows that already have a translation are left alone and not sent to the service.
        if (!text(tDBG, language).isEmpty())
            continue;
        const QString result = MachineTranslateWith(
            service, QStringLiteral("TR"), language, text(tDBG, QStringLiteral("TR")), &why);
        if (result.isEmpty()) {
            // The row stays as it was; the others are still tried.
            if (!why.isEmpty() && failed++ == 0)
                firstFailure = text(tDBG, QStringLiteral("TR")) + QStringLiteral(": ") + why;
            continue;
        }
        if (tDBG->state() == db::dsBrowse)
            tDBG->edit();
        tDBG->fieldByName(language)->setAsString(result);
        PostListDataSet();
    }
    if (failed > 0)
        FSDM->ShowMsg(
            QString::number(failed) + QStringLiteral(" kelime çevrilemedi.\n") + firstFailure);
}

void ShowLangDictEditor(QWidget *caller)
{
    if (!FSDM)
        return;
    // A new editor picks up the caller through s_nextCaller in its constructor; an existing one is
    // pointed at it here.
    DictionaryCallerForm = caller;
    s_nextCaller = caller;
    if (FLangDict)
        FLangDict->CallerForm = caller;
    FSDM->ShowChildForm(FLangDict, 0, caller);
}
