#pragma once
// TFRehber, the phone book: the standard list and record form over REHBER, with SMS to the
// selected rows, one mail to their addresses, labels and envelopes from report designs, the
// entry's web and mail buttons, and the customer cards copied in.

#include "forms/StdDev.h"

#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class TFieldBinder;
class TFSendSMS;

namespace Ui {
class TFRehberRecord;
}

class TFRehber : public TFStdDev
{
    Q_OBJECT
public:
    explicit TFRehber(QWidget *parent = nullptr);
    ~TFRehber() override;

    QAction *EtiketBastr1 = nullptr;
    QAction *ekEtiketBas1 = nullptr;
    QAction *KkZarfBas1 = nullptr;
    QAction *BykZarfBas1 = nullptr;
    QAction *F2SMSGnder1 = nullptr;
    QAction *MCari = nullptr;
    QAction *F4EMailAt1 = nullptr;

    // The customer-card copy; a name already in the book, even beside a nameless row, is
    // not copied again.
    static QString CariImportSql();
    // A value of `field` for each selected row, from the last selected to the first (the
    // current row when none is selected).
    QStringList SelectedValues(const QString &field);
    // "mailto:" with the addresses, each checked; empty when none is usable.
    static QString MailtoFor(const QStringList &addresses, const QString &body = {});
    // The entry's web address as http(s), "http://" added when it has no scheme; empty for any
    // other kind of address.
    static QString WebUrlFor(const QString &value);

    // Shows the SMS window modally; tests replace it.
    static std::function<int(TFSendSMS &form)> &SmsWindowRunner();
    // Edits an option file modally; true when saved. Tests replace it.
    static std::function<bool(QWidget *parent, const QString &file)> &OptionFileEditor();

    void FormShow() override;

public slots:
    void F2SMSGnder1Click();
    void MCariClick();
    void F4EMailAt1Click();
    void ekEtiketBas1Click();
    void KkZarfBas1Click();
    void BykZarfBas1Click();
    void btnWebClick();
    void btnEmailClick();
    void SpeedButton1Click();

private:
    void printDesign(const QString &design, const QString &question);
    void loadChoiceLists();
    // The columns' captions, for a list without a field layout of its own.
    void applyLabels();
    void buildRecordPage();

    // The record page: the entry's summary, its addresses and its notes.
    std::unique_ptr<Ui::TFRehberRecord> recordUi;
    TFieldBinder *Binder = nullptr;
};

int ShowPhoneBook(QWidget *opener, int mode, const QString &filter);
