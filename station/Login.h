#pragma once
// TFLogin identifies the user against the USER table, fixes the interface language and fills
// the login state every other window reads. It closes only with a passed login or a confirmed
// cancel; its opener ends the station when LoginSucceeded is false afterwards.

#include "forms/FormMLU.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDDSet;
namespace db {
class DataSet;
}

class TFLogin : public TFormML
{
    Q_OBJECT
public:
    explicit TFLogin(QWidget *parent = nullptr);
    ~TFLogin() override;

    // The statements that create the first group and user in an empty USER table.
    static QStringList FirstUserSql(const QString &language);
    // The value typed that forces a password change ("Login" / "Gecici Sifre"); empty: none.
    static QString TemporaryPassword();

    QLineEdit *EUserKodu = nullptr;
    QLineEdit *ESifre = nullptr;
    QComboBox *DBLLang = nullptr;
    QLabel *lblKodu = nullptr;
    QLabel *lblPwd = nullptr;
    QLabel *lblDil = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    TDDSet *tlangCode = nullptr;

public slots:
    void FormCreate() override;
    void FormShow() override;
    // Runs when the window closes, whichever way.
    void FormClose() override;
    void BtnOkClick();
    void btnCancelClick();
    void EUserKoduExit();
    void DBLLangPropertiesChange();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void addUserColumnIfMissing(const QString &column, const QString &type);
    void runOnceUserUpdates();
    void loadLanguages();
    QString comboLanguage() const;
    void readBranch(db::DataSet &user);
    // Asks for a new password; false when the user gave up.
    bool forcePasswordChange();

    bool m_created = false;
    bool m_closing = false;
    bool m_formClosed = false;
};

extern TFLogin *FLogin;

// Login state that is not a field of the system data module.
extern bool LoginSucceeded;
extern QString LastLoginUser;
extern QString UserCostCentres;
extern QString UserSpecialCodes;
extern QString UserDuty;
extern QString CurrentDatabaseName;
