#pragma once
// The password prompt: one masked line, confirmed or cancelled. The typed text is never logged.

#include <QDialog>

class QLineEdit;
class QPushButton;

class TFSifreGir : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(bool Modal READ Modal WRITE setModalFlag)
public:
    explicit TFSifreGir(QWidget *parent = nullptr);

    bool Modal() const { return m_modal; }
    void setModalFlag(bool modal) { m_modal = modal; }

    QLineEdit *ESifre = nullptr;
    QPushButton *BtnPost = nullptr;
    QPushButton *BtnVazgec = nullptr;

    bool SifreGirildi = false;
    QString Sifre;

    // Shows a prompt with `caption` modally; true when confirmed, the typed text in `typed`.
    static bool Ask(const QString &caption, QString &typed, QWidget *parent = nullptr);

public Q_SLOTS:
    void BtnPostClick();
    void BtnVazgecClick();

protected:
    void reject() override;

private:
    bool m_modal = true;
};
