#pragma once
// The module's SMTP client and the rules of its "MailServer" settings: which keys it reads
// (some defaulting to the older "Rapor Mail" section) and when a run of mails reconnects.

#include "platform/net/SmtpClient.h"

#include <QObject>
#include <functional>

class TMailState : public QObject
{
public:
    explicit TMailState(QObject *parent)
        : QObject(parent)
    {
    }

    // Reads a setting of a section with its default, as the module's ReadConfig does.
    using ConfigReader
        = std::function<QString(const QString &section, const QString &key, const QString &def)>;
    static QString settingsSection();
    // The client's settings; `portText` is the port as set, `portOk` whether it is a number.
    static net::SmtpSettings readSettings(
        const ConfigReader &config, QString &portText, bool &portOk);
    // Closed (also after a dropped connection), or the first of each `limit` mails; a limit of
    // 0 or less never forces a reconnect.
    bool needsReconnect(int limit, int mailNo) const;
    // The settings given to the client, connected unless it is already.
    void connectWith(const net::SmtpSettings &settings);

    net::SmtpClient client;
};
