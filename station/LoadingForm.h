#pragma once
// The loading window: a borderless stay-on-top strip with a moving picture and a message, shown
// while long work runs. Callers nest: each ShowWait with AInc is paired with one CloseWait.

#include <QWidget>

class QGroupBox;
class QLabel;
class QTimer;

class TFLoadingForm : public QWidget
{
    Q_OBJECT
public:
    explicit TFLoadingForm(QWidget *parent = nullptr);

    QGroupBox *cxGroupBox1 = nullptr;
    QLabel *lblMessage = nullptr;
    QLabel *Image1 = nullptr;
    QTimer *Timer1 = nullptr; // closes the window after an idle spell

    static void ShowWait(const QString &s, bool AInc = false);
    static void CloseWait();
    // Closes the window two seconds from now unless another ShowWait comes first.
    static void IdleApp();
    static bool isShowing();
    static void SetOnTop(bool AValue);
    // The open window, or null; for callers that need to look at it.
    static TFLoadingForm *current();

public Q_SLOTS:
    void FormCreate();
    void Timer1Timer();
    void cxGroupBox1DblClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void nextFrame();
    QTimer *m_animation = nullptr;
    int m_frame = 0;
};

// Holds the loading window and the nesting count. Everything runs on the main thread, so the
// holder is a plain object, not a thread.
class TLoadingFormTh
{
public:
    ~TLoadingFormTh();
    void Execute();
    void SetOnTop(bool AValue);
    void setCaption(const QString &caption);
    QString caption() const { return FCaption; }

    int FSay = 0;
    TFLoadingForm *FLoadingForm = nullptr;
    QString FCaption;
};
