#pragma once
// TVorlaneDB: the station's connection. Besides the database link it carries the logged-in
// user's code, identifier, language and branch, which the datasets read when they stamp and
// audit records.

#include "platform/db/Connection.h"

#include <QString>

class TVorlaneDB : public db::Connection
{
    Q_OBJECT
    Q_PROPERTY(QString eUserCode READ eUserCode WRITE setEUserCode)
    Q_PROPERTY(QString eUserLang READ eUserLang WRITE setEUserLang)
    Q_PROPERTY(QString eSUBEID READ eSUBEID WRITE setESUBEID)
    Q_PROPERTY(int eUserID READ eUserID WRITE setEUserID)
public:
    explicit TVorlaneDB(QObject *parent = nullptr);
    ~TVorlaneDB() override;

    // Empty means nobody is logged in; the datasets then write no audit rows.
    QString eUserCode() const { return m_userCode; }
    void setEUserCode(const QString &v) { m_userCode = v; }
    // "TR" or empty means Turkish.
    QString eUserLang() const { return m_userLang; }
    void setEUserLang(const QString &v) { m_userLang = v; }
    // Branch of the logged-in user; empty when no branch applies.
    QString eSUBEID() const { return m_subeId; }
    void setESUBEID(const QString &v) { m_subeId = v; }
    // 0 = nobody.
    int eUserID() const { return m_userId; }
    void setEUserID(int v) { m_userId = v; }

    // Begins a transaction unless one is already open; always 0.
    int StartTrans();

private:
    QString m_userCode;
    QString m_userLang;
    QString m_subeId;
    int m_userId = 0;
};
