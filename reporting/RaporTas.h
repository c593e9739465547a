#pragma once
// TFRaporTas ("Rapor Tasarim "), the SQL report designer: the first line of its memo is a SQL
// text that runs into the grid; from the grid's columns it writes a text-report template below
// that line, shows it through the legacy report window, translates its texts into English and
// stores the design (the SQL and the grid's layout) under a title.

#include "forms/FormMLU.h"
#include "platform/db/Field.h"

#include <QComboBox>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QFont;
class TDDSet;
namespace db {
class Connection;
class DataSource;
}
namespace grid {
class GridView;
}
namespace Ui {
class TFRaporTas;
}

// The table box: its list is read from the database each time it drops down.
class TRaporTasTableBox : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;
signals:
    void dropDown();
};

class TFRaporTas : public TFormML
{
    Q_OBJECT
public:
    explicit TFRaporTas(QWidget *parent = nullptr);
    ~TFRaporTas() override;

    grid::GridView *DBG = nullptr; // remade with its columns by each run
    TDDSet *q = nullptr;
    db::DataSource *ds = nullptr;

    // The template file last opened with "F1 Raporu Seç"; "F5" proposes it.
    QString LastTemplateFile;

    QStringList memoLines() const;
    void setMemoLines(const QStringList &lines);
    // The memo as opened, loaded or saved whole counts as unchanged; closing asks only about
    // a memo that differs from it.
    void markMemoSaved();
    bool memoChanged() const;

    // ---- the rules of the design, each as text in and text out ----
    // A first line that reads or changes the station's own tables is not run.
    static bool IsRefusedSql(const QString &line);
    // The macro BUGUN as the program date, where it stands as a value.
    static QString ReplaceTodayMacro(QString text, const QString &dateLiteral);
    // "SELECT" within the first 4 characters or "TRANSFORM" within the first 9 (any case).
    static bool IsQueryText(const QString &text);
    // A statement that begins, ends or saves a transaction is refused with this text; one that
    // left a transaction open anyway is rolled back and this said.
    static QString TransactionRefusalText()
    {
        return QStringLiteral("İşlem (transaction) başlatan, bitiren ya da kaydeden komutlar "
                              "burada çalıştırılamaz.");
    }
    static QString LeftTransactionText()
    {
        return QStringLiteral("Komut açık bir işlem (transaction) bıraktı; işlem geri alındı.");
    }
    struct TemplateColumn
    {
        QString fieldName;
        QString caption;
        db::FieldType type = db::ftString;
        int pixelWidth = 0;
    };
    // The heading block appended before the columns: an empty line, the company, the date, time
    // and print-date macros, the title line and two empty lines.
    static QStringList TemplateHeadingLines();
    // The captions line, the rule line and the detail line of the columns (those wider than 7
    // pixels, in the order given).
    static QStringList TemplateColumnLines(const QList<TemplateColumn> &columns);
    struct StructureField
    {
        QString name;
        db::FieldType type = db::ftString;
        int size = 0;
    };
    static QStringList TableStructureLines(
        const QString &table, const QList<StructureField> &fields);
    // The stored design of a title: inside "RprX", whatever the title holds.
    QString DesignPath(const QString &title) const;
    // The report file "F4" writes: the user's report folder, the first 8 characters of the user
    // code (as one file name).
    static QString ReportFileName(const QString &userCode);

    // The column lines of the grid as it shows now.
    QList<TemplateColumn> GridTemplateColumns() const;

    // Tests answer the file dialogs: `save` for a save dialog; an empty answer is Cancel.
    using FileChooser = std::function<QString(
        QWidget *parent, bool save, const QString &folder, const QString &proposed)>;
    static FileChooser &fileChooser();

public slots:
    void FormShow() override;
    void FormClose() override;

    void SQLCalistir(); // "F2 SQL Çalıştır"
    void SablonOlustur(); // "F3 Şablonu Oluştur"
    void RaporGoster(); // "F4 Raporu Göster"
    void RaporSec(); // "F1 Raporu Seç"
    void SablonKaydet(); // "F5 Tasarımı Kaydet"
    void DilDegistir(); // "F6 Dil Değiştir (EN)"
    void SQLOlusturClick(); // from the chosen table
    void TableCBDropDown();
    void BitBtn1Click(); // "Tablo Yapısı "
    void BtnAlanSecClick();
    void AKaydetExecute();
    void AYukleExecute();
    void AExceleGonderExecute();
    void HTMLGonderExecute();
    void AVorlaneExcelExecute();
    void AYazdirExecute();
    void XMLOlarakKaydetClick();
    void OtoKolonGenisExecute();
    void RefreshColumnsClick();
    void cxButton2Click(); // hides every column
    void ListeDegisiklikClick();
    void FontDegistirClick();
    void CiktilariEkrandaClick();
    void CiktilariDosClick();
    void SeciliSatirlariBirlestirClick();
    void SeciliSatirlariBuyukHarfeClick();
    void YeniRaporaBaslaClick();
    void ToolButton5Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void finishToolBar();
    void connectActions();
    void connectControls();
    void setMemoFont(const QFont &font);
    void newDataSet();
    void rebindGrid();
    bool endLeftTransaction(db::Connection &connection);
    QString chosenTable(bool refresh);
    bool chooseFields(const QString &table);
    QString translateText(const QString &text);
    void storeTranslation(const QString &key, const QString &translation);
    QString chooseFile(bool save, const QString &folder, const QString &proposed);
    void exportGrid(const QString &extension);

    std::unique_ptr<Ui::TFRaporTas> ui;
    QHash<QString, QString> m_sameAnswers; // sentence key -> answer, for one "F6"
    QString m_savedMemo;
};

// The window while it is open (the field chooser writes into its memo); null otherwise.
extern TFRaporTas *FRaporTas;

// Opens the designer modally with `sql` as a line of its memo; the window is freed after.
bool ShowReportDesigner(QWidget *opener, const QString &sql);
