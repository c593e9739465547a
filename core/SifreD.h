#pragma once
// TFSifreD, the password change: the old password once, the new one twice.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TDDSet;

class TFSifreD : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(bool Modal READ Modal WRITE setModalFlag)
public:
    explicit TFSifreD(QWidget *parent = nullptr);
    ~TFSifreD() override;

    bool Modal() const { return m_modal; }
    void setModalFlag(bool modal) { m_modal = modal; }

    QLabel *lblUser = nullptr;
    QLineEdit *EUser = nullptr;
    QLabel *lblEski = nullptr;
    QLineEdit *EESifre = nullptr;
    QLabel *lblYeni = nullptr;
    QLineEdit *EYSifre = nullptr;
    QLabel *lblYeni2 = nullptr;
    QLineEdit *EYSifre2 = nullptr;
    QPushButton *BtnPost = nullptr;
    QPushButton *BtnVazgec = nullptr;
    TDDSet *tUser = nullptr;

    // Set by the login when the user must leave an empty or temporary password behind: an empty
    // new password is then refused.
    bool MustChange = false;

public slots:
    void FormShow();
    void BtnPostClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_modal = true;
};

extern TFSifreD *FSifreD;
