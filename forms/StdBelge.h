#pragma once
// TFStdBelge "İlgili Dökümanlar": the documents of a record, kept as files in a folder of their
// own or, with a name filter, in one folder all records share. Files are copied in, deleted and
// scanned in (TFStdBelgeTara); each addition and deletion that happened is written to LOG.

#include "forms/SIMPLE.h"

#include <QImage>
#include <QPointer>
#include <functional>

class QComboBox;
class QFileSystemModel;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QRadioButton;
class QTabWidget;
class QTreeView;
class TFStdBelgeTara;

class TFStdBelge : public TFSimple
{
    Q_OBJECT
public:
    explicit TFStdBelge(QWidget *parent = nullptr);

    QString HedefDizin; // the folder, "/" at the end
    QString RecordID;
    QString TableName;
    QString HdfFilterFileExt; // the record's files in a shared folder ("125*"); empty otherwise
    QString DefaultExt; // the add dialog's default extension, set when it opens

    QPushButton *BBEkle = nullptr;
    QPushButton *BBSil = nullptr;
    QPushButton *BBTara = nullptr;
    QGroupBox *rgtip = nullptr;
    QRadioButton *rgtipResim = nullptr;
    QRadioButton *rgtipListe = nullptr;
    QRadioButton *rgtipDetay = nullptr;
    QListView *SLV = nullptr; // icons and list
    QTreeView *SLVDetay = nullptr; // details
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

    QPushButton *Label7 = nullptr; // "Tarayıcı": reads the device list again
    QComboBox *CB_TARAYICISec = nullptr;
    QPushButton *btntara = nullptr;
    QPushButton *BtnAyar = nullptr;
    QLineEdit *EFormAdi = nullptr;
    QPushButton *btnkaydet = nullptr;
    QPushButton *btnKapat = nullptr;
    QTabWidget *PC = nullptr;
    QLabel *Hedef = nullptr;
    QImage Image; // the page as scanned and cropped

    void FormShow() override;

public slots:
    void Label7Click();
    void btntaraClick();
    void BtnAyarClick();
    void btnkaydetClick();
    void btnKapatClick();

private:
    QPointer<TFStdBelge> m_documents;
};

// The documents window the standard form opens: its folder and name filter, the record and
// table taken from the form that asks.
bool OpenStdBelge(QWidget *opener, const QString &folder, const QString &nameFilter);
