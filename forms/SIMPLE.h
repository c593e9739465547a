#pragma once
// TFSimple, the base of the small dialogs: a title panel, post and cancel buttons, Enter moving
// to the next field, the optional USERD rights check, the caption record in Users.Cfg and the
// help viewer.

#include "forms/FormMLU.h"

class QGroupBox;
class QPushButton;
class QToolButton;

class TFSimple : public TFormML
{
    Q_OBJECT
    Q_PROPERTY(bool Modal MEMBER Modal)
    Q_PROPERTY(QString FCSRFilitre MEMBER FCSRFilitre)
public:
    explicit TFSimple(QWidget *parent = nullptr);
    ~TFSimple() override;

    bool Modal = false; // a non-modal dialog frees itself when closed
    QString FCSRFilitre; // handed over by the opener; the base does not use it

    QGroupBox *Panel1 = nullptr; // bottom bar
    QToolButton *btnStartDesign = nullptr;
    QWidget *Panel44 = nullptr;
    QPushButton *BtnPost = nullptr;
    QPushButton *BtnVazgec = nullptr;
    QGroupBox *Panel2 = nullptr; // title panel
    QToolButton *SBHelp = nullptr;
    QGroupBox *Panel3 = nullptr; // client area for descendants

    // The USERD rights query of a group for a form caption.
    static QString RightsSql(const QString &group, const QString &caption);

public slots:
    void FormShow() override;
    void FormClose() override;
    void FormDestroy() override;
    void BtnPostClick();
    void BtnVazgecClick();
    void SBHelpClick();
    void Yetkilendirme(const QString &UG, const QString &FC);
    void CaptionKaydet();
    virtual void FormTasariminiYukle() { } // for descendants that load a layout
    virtual void FExcuteScript(const QString &ARoutineName) { Q_UNUSED(ARoutineName) }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Enter in a field: the next field, except in a data grid or a multi-line editor, which
    // keep Enter.
    // Enter on a button presses it; Enter on the last field presses the default button.
    bool FormKeyDown(QWidget *focus, int key);
    // The button Enter on the last field presses: the one marked default, else BtnPost.
    QPushButton *defaultButton() const;

private:
    // Tab goes through the descendant's fields first, then the button bar, the help button last.
    void arrangeTabOrder();
};
