#pragma once
// TFLangDict, the translator's window over LANGDICT of the set-up database: collects the words
// of forms and of the module, saves and loads the dictionary as a data-access XML file, merges
// keys that differ only in case and Turkish letters, exchanges translations with the central
// copy (dbVORLANE) and fetches missing ones from the machine translation service.

#include "forms/StdDev.h"

#include <QPointer>
#include <functional>
#include <memory>

namespace Ui {
class TFLangDict;
}

class TFLangDict : public TFStdDev
{
    Q_OBJECT
public:
    explicit TFLangDict(QWidget *parent = nullptr);
    ~TFLangDict() override;

    TDDSet *tServer = nullptr; // LANGDICT of the central copy
    QPointer<QWidget> CallerForm; // DictionaryCallerForm while it lives

    // The commands "Formdaki Kelimeleri Ekle" and "Sunucudan Çevir" and the menu "Diğer" (Dier1)
    // with the rest, each named as its component; callers reach them as dictionaryUi->name
    // (forms/LangDictEditorUi.h gives the type).
    std::unique_ptr<Ui::TFLangDict> dictionaryUi;

    // The languages exchanged with the central copy, in order.
    static const QStringList &ExchangedLanguages();
    // The file dialogs (save: true); tests answer them. Empty: cancelled.
    using FileChooser
        = std::function<QString(bool save, const QString &filter, const QString &title)>;
    static FileChooser &fileChooser();

    // The fold of a key that "Fix Dictonary " groups by, as SQL over `column`, per engine: the
    // server's ENGCAPITAL function, or on SQLite the same replacements in place.
    static QString FoldedKeySql(const QString &column, const db::Dialect &dialect);
    // The body of ENGCAPITAL after " CREATE FUNCTION " and the name.
    static QString EngCapitalBody();
    // The statements of the merge, in order, for a table with `columns` (every column but ID).
    static QStringList FixDictionarySql(const QStringList &columns, const db::Dialect &dialect);
    // Writes the rows of an XML file into LANGDICT in one transaction: a row whose TR, module
    // (empty for messages) and kind exist is updated with the file's non-empty fields, another
    // is inserted. ID is never written. The number of rows read.
    int ImportXml(const QString &path);

public slots:
    void FormdakiKelimeleriEkle1Click();
    void SunucudanBul1Click();
    void AnaFormdakiKelimeleriEkle1Click();
    void DataModldekiKelimeleriEkle1Click();
    void XMLOlarakSakla1Click();
    void XMLdenGncelle1Click();
    void FixDictonary1Click();
    void SeiliOlanlarGoogledanevir1Click();
    void Seillikelimelerisunucudagncelle1Click();

private:
    void addCommandsToMenus();
    void connectCommands();
    void requireTranslation();
    void afterCollecting();
    QList<int> selectedRecords() const;
    void copyFromServer(bool toServer);
    void addWords(const QStringList &words);
};

// The opener of Ctrl+Alt+L and the standard forms' dictionary action.
void ShowLangDictEditor(QWidget *caller);
