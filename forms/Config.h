#pragma once
// TFConfig, the settings table's editor (CONFIG of the company database). Administrators only;
// the values of password keys stay out of the list until the system password is given again.

#include "forms/StdDev.h"

class QAction;
class QLabel;

class TFConfig : public TFStdDev
{
    Q_OBJECT
public:
    explicit TFConfig(QWidget *parent = nullptr);
    ~TFConfig() override;

    QLabel *LDB = nullptr; // the database's name
    QAction *SifreleriGoster1 = nullptr; // "Şifre Değerlerini Göster"

    // The condition that leaves out the rows whose key names a password.
    static QString HiddenPasswordsCondition();
    bool passwordsShown() const { return m_passwordsShown; }

    void FormShow() override;
    void FormClose() override;

public slots:
    void SifreleriGoster1Click();

private:
    void tDBGAfterPost();
    void fitTextColumns();
    bool m_passwordsShown = false;
    bool m_columnsFitted = false;
};

int ShowConfigEditor(QWidget *opener, int mode, const QString &filter);
