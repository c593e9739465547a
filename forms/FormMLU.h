#pragma once
// TFormML, the base window of the station's forms: translation when shown, caption editing in
// the user's language, the dictionary and rights editor keys, Persian date pickers, callbacks to
// the opener, and size saving and freeing on close.

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

class QDateEdit;
class QFrame;
class TDDSet;

class TFormML : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QObject *FCSRSender READ sender_ WRITE setSender_)
    Q_PROPERTY(QString OrgMsg MEMBER OrgMsg)
    Q_PROPERTY(bool NoShowInWindowList MEMBER NoShowInWindowList)
public:
    using TStdFormOnShow = std::function<void(QWidget *form)>;
    using TStdFormOnDestroy = std::function<void(QWidget *form)>;

    explicit TFormML(QWidget *parent = nullptr);
    ~TFormML() override;

    // An opener installs these on itself; the forms it opens call them.
    TStdFormOnShow StdFormOnShow;
    TStdFormOnDestroy StdFormOnDestroy;

    QList<QDateEdit *> SemsiTakvim; // pickers standing in for date edits
    TDDSet *TRecDDSET = nullptr; // the record whose date fields the pickers edit
    QPointer<QObject> FCSRSender; // the form that opened this one
    QString OrgMsg; // a message window's untranslated text
    bool NoShowInWindowList = false;
    bool inReposition = false;
    QList<QFrame *> FNodes; // the eight design handles
    QWidget *FCurrentNodeControl = nullptr;

    // The caption prompt: title, prompt and the current text in; false when cancelled. Tests
    // replace it.
    using InputQuery = std::function<bool(
        QWidget *parent, const QString &title, const QString &prompt, QString &value)>;
    static InputQuery &inputQuery();

public slots:
    // Runs once, before the first show, after a descendant has built its widgets (a descendant
    // may call it at the end of its constructor).
    virtual void FormCreate();
    virtual void FormShow();
    virtual void FormClose();
    virtual void FormDestroy();
    // Ctrl+Alt+L and Ctrl+Alt+Y, with exactly these modifiers.
    void FormKeyUp(int key, Qt::KeyboardModifiers modifiers);
    void Label20DblClick() { EtiketOku(sender()); }
    // Stores a new translation for one caption and shows it.
    virtual void EtiketOku(QObject *control);
    void SolarPickerExit();
    void SolarPickerSync();

protected:
    void showEvent(QShowEvent *event) override;
    // Closing by the window and closing by a button (done()) both run FormClose, once.
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // A modal window is freed by its opener; set by the openers through the "Modal" property.
    bool isShownModally() const;
    // A form that lays out its own captions and size (the older standard form) turns these off.
    virtual bool TranslatesOnShow() const { return true; }
    virtual bool SavesSizeOnClose() const { return true; }

private:
    QObject *sender_() const { return FCSRSender.data(); }
    void setSender_(QObject *s) { FCSRSender = s; }
    void createDesignHandles();
    void placeDesignHandles(QWidget *control);
    void hideDesignHandles();
    bool LabelEditMouseDown(QObject *control, QMouseEvent *event);
    bool captionEditingOn() const;
    void runCloseHandler();
    void createSolarPickers();
    TFormML *openerForm() const;

    bool m_created = false;
    bool m_destroyed = false;
    bool m_closeHandled = false; // FormClose has run for the close under way
};

// The dictionary editor (Ctrl+Alt+L) and the rights editor (Ctrl+Alt+Y) are separate windows;
// their units install these openers. The rights opener gets the USERD filter of the form.
std::function<void(QWidget *form)> &DictionaryEditorOpener();
std::function<void(QWidget *form, const QString &filter)> &RightsEditorOpener();
void ShowDictionaryEditor(QWidget *form);
