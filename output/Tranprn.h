#pragma once
// Sends a file's bytes to a printer queue as a raw job, and the box that picks the queue.

#include <QComboBox>
#include <QObject>
#include <QString>
#include <functional>

class TTranPrn : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString FileName MEMBER FileName)
    Q_PROPERTY(QString PrinterName MEMBER PrinterName)
    Q_PROPERTY(QString DocumentName MEMBER DocumentName)
    Q_PROPERTY(bool DefaultMessage MEMBER DefaultMessage)

public:
    using NotifyEvent = std::function<void(QObject *sender)>;

    explicit TTranPrn(QObject *owner = nullptr);
    ~TTranPrn() override;

    bool Print();
    // The text of the last failure ("Error:OpenPrinter!"...), empty after a good job.
    QString lastError() const { return m_lastError; }

    QString FileName;
    QString PrinterName;
    QString DocumentName;
    bool DefaultMessage = true;

    NotifyEvent OnBeforePrint;
    NotifyEvent OnAfterPrint;
    NotifyEvent OnAfterReadByte;
    NotifyEvent OnOpenPrinterError;
    NotifyEvent OnOpenFileError;
    NotifyEvent OnStartDocPrinterError;
    NotifyEvent OnWritePrinterError;

private:
    void report(const NotifyEvent &event, const QString &text);

    QString m_lastError;
};

class TPrnComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit TPrnComboBox(QWidget *parent = nullptr);

    // Reads the queues again; the default one is selected when it is listed.
    void Loaded();
    static QString GetDefaultPrinter();
};
