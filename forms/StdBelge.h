#pragma once
// TFStdBelge "İlgili Dökümanlar": the documents of a record, kept as files in a folder of their
// own or, with a name filter, in one folder all records share. Files are copied in, deleted and
// scanned in (TFStdBelgeTara); each addition and deletion that happened is written to LOG.

#include "forms/SIMPLE.h"

#include <QImage>
#include <QPointer>
#include <functional>
#include <memory>

class QFileSystemModel;
class TFStdBelgeTara;
namespace Ui {
class TFStdBelge;
class TFStdBelgeTara;
}

class TFStdBelge : public TFSimple
{
    Q_OBJECT
public:
    explicit TFStdBelge(QWidget *parent = nullptr);
    ~TFStdBelge() override;

    QString HedefDizin; // the folder, "/" at the end
    QString RecordID;
    QString TableName;
    QString HdfFilterFileExt; // the record's files in a shared folder ("125*"); empty otherwise
    QString DefaultExt; // the add dialog's default extension, set when it opens

    // The bar's buttons: BtnPost as "Ekle", then "Sil" and "Tara" before "Kapat".
    QPushButton *BBEkle = nullptr;
    QPushButton *BBSil = nullptr;
    QPushButton *BBTara = nullptr;
    // The client area: the view kind (rgtip: rgtipResim, rgtipListe, rgtipDetay), the icon and
    // list view SLV and the details view SLVDetay, each named as its component; callers reach
    // them as ui->name (forms/StdBelgeUi.h gives the type).
    std::unique_ptr<Ui::TFStdBelge> ui;
    QFileSystemModel *Model = nullptr;
    QPointer<TFStdBelgeTara> FStdBelgeTara;

    // The open dialog: the chosen file, empty when cancelled. Tests replace it.
    using FileChooser = std::function<QString(
        QWidget *parent, const QString &title, const QString &filter, const QString &okText)>;
    static FileChooser &OpenFileChooser();
    // "Word Belge|*.doc*|..." as a dialog filter "Word Belge (*.doc*);;...".
    static QString DialogFilter(const QString &pairs);
    // The file names now listed, sorted.
    QStringList ListedFiles() const;
    // Selects the listed files of these names.
    void SelectFiles(const QStringList &names);
    // The name a new document gets in the folder: in a shared folder, the record's key goes
    // before a name that does not already carry it.
    QString DocumentName(const QString &name) const;
    // A typed document name (without extension) as a path in the folder; empty when it names
    // another folder or is no plain file name.
    QString PathForName(const QString &typed, const QString &extension) const;
    // The audit row of a change that happened.
    void LogChange(const QString &operation, const QString &path);

    void FormShow() override;

public slots:
    void BtnPostClick();
    void BBSilClick();
    void BBTaraClick();
    void rgtipClick();

protected:
    void showFolder();
    // Whether "Sil" deletes the chosen files (the older dialog never does).
    bool m_deletes = true;

private:
    void addBarButtons();
    void connectSignals();
};

// TFBelge, the older documents dialog: a folder listed, a file copied in; no log, no scanning,
// and its "Sil" does nothing, so it stays disabled.
class TFBelge : public TFStdBelge
{
    Q_OBJECT
public:
    explicit TFBelge(QWidget *parent = nullptr);
    void FormShow() override;

public slots:
    void BtnPostClick();
};

// The scanner window of a documents dialog: a page from a SANE device, its white border cut,
// saved as JPEG in the dialog's folder.
class TFStdBelgeTara : public TFormML
{
    Q_OBJECT
public:
    explicit TFStdBelgeTara(TFStdBelge *documents, QWidget *parent = nullptr);
    ~TFStdBelgeTara() override;

    // "Tarayıcı" (Label7, reads the device list again), the device list CB_TARAYICISec, "Ayar",
    // "Tara", the page Hedef on PC, the file name EFormAdi, "Kaydet" and "Kapat", each named as
    // its component; callers reach them as ui->name (forms/StdBelgeUi.h gives the type).
    std::unique_ptr<Ui::TFStdBelgeTara> ui;
    QImage Image; // the page as scanned and cropped

    void FormShow() override;

public slots:
    void Label7Click();
    void btntaraClick();
    void BtnAyarClick();
    void btnkaydetClick();
    void btnKapatClick();

private:
    void connectSignals();

    QPointer<TFStdBelge> m_documents;
};

// The documents window the standard form opens: its folder and name filter, the record and
// table taken from the form that asks.
bool OpenStdBelge(QWidget *opener, const QString &folder, const QString &nameFilter);
