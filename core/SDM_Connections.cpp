#include "core/SDM.h"

#include "core/ConnectionText.h"
#include "core/PasswordScramble.h"
#include "data/VorlaneDB.h"
#include "platform/db/Error.h"
#include "platform/ini/IniFile.h"
#include "platform/sys/Clock.h"
#include "platform/sys/FormatSettings.h"
#include "platform/sys/HostInfo.h"
#include "platform/sys/PrivateFile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QWidget>
#include <stdexcept>

namespace {

QString &programFolderStore()
{
    static QString folder;
    return folder;
}

using conntext::connectionTextValue;

bool applicationHasForm(const QString &name)
{
    const auto widgets = QApplication::allWidgets();
    for (const QWidget *w : widgets)
        if (w->objectName() == name)
            return true;
    return false;
}

const QString kParams = QStringLiteral("SQL Server Params");

} // namespace

std::function<void(db::Connection &)> TFSDM::ShowDatabaseSelection;

QString TFSDM::ProgramFolderPath()
{
    QString folder = programFolderStore();
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

void TFSDM::SetProgramFolderPath(const QString &folder)
{
    programFolderStore() = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
}

// ---- connection events ----

void TFSDM::DBBeforeConnect(db::Connection &connection)
{
    // Each connection using this handler prepares itself; DBExcel never closes DB.
    PrepareDbConnection(&connection);
}

void TFSDM::DBSetupBeforeConnect(db::Connection &connection)
{
    if (SqlServerMode)
        SetDbConnection(&connection, QStringLiteral("DARVOSETUP"));
}

void TFSDM::DBAutoLogBeforeConnect(db::Connection &connection)
{
    connection.setConnectionString(DB->connectionString());
    SetDbConnection(&connection, QStringLiteral("AUTOLOG"));
}

void TFSDM::DBEntBeforeConnect(db::Connection &connection)
{
    // The id goes into SQL text, so only a whole number is accepted.
    static const QRegularExpression wholeNumber(QStringLiteral("^[0-9]+$"));
    if (LoginBranchId.isEmpty() || !wholeNumber.match(LoginBranchId).hasMatch())
        ShowErrorAndAbort(QStringLiteral("Kullanıcı Şubesi Belirlenmemiş ! Ent DB Açılamaz."));
    const QString column = applicationHasForm(QStringLiteral("FPersonelEnt"))
        ? QStringLiteral("PERSONELCONNSTR")
        : QStringLiteral("HOTELCONNSTR");
    QString text = SqlLookupText(
        QStringLiteral("SELECT %1 FROM SUBELER WHERE SUBEID=0").arg(column) + LoginBranchId, DB);
    if (applicationHasForm(QStringLiteral("FMuhFisAktarim")))
        text = SqlLookupText(
            QStringLiteral("SELECT ORKCONNSTR FROM SUBELER WHERE SUBEID=0") + LoginBranchId, DB);
    connection.setConnectionString(text);
}

void TFSDM::DBEntAfterConnect(db::Connection &connection)
{
    const char *statements[] = { "ALTER TABLE DEPGGMUH ADD FHESAPID INT",
        "ALTER TABLE FATISL ADD MASMERID INT", "ALTER TABLE PANDEPTGG ADD FHESAPID INT" };
    for (const char *sql : statements) {
        try {
            connection.execute(QLatin1String(sql));
        } catch (const std::exception &) {
            // The column is usually there already; either way the connection is usable.
        }
    }
}

void TFSDM::dbVORLANEBeforeConnect(db::Connection &connection)
{
    // Where the central server is, and its login, are installation settings.
    const QString section = QStringLiteral("Vorlane Merkez");
    const QString server = ReadDatabaseIni(section, QStringLiteral("Server Name"));
    const QString login
        = ReadDatabaseIni(section, QStringLiteral("Login Name"), QStringLiteral("sa"));
    const QString catalog = ReadDatabaseIni(
        section, QStringLiteral("Database Name"), QStringLiteral("VORLANEBILISIM"));
    const QString password = scramble::decodePassword(ReadDatabaseIni(section,
        QStringLiteral("Pswd Encrypted"), scramble::encodePassword(QStringLiteral("73946281"))));
    connection.setConnectionString(QStringLiteral("Provider=SQLOLEDB.1;Password=")
        + connectionTextValue(password) + QStringLiteral(";Persist Security Info=True;User ID=")
        + connectionTextValue(login) + QStringLiteral(";Initial Catalog=")
        + connectionTextValue(catalog) + QStringLiteral(";Data Source=")
        + connectionTextValue(server));
}

// ---- connection texts ----

void TFSDM::LoadConnectionParams()
{
    QString fromMemory;
    if (LookupConfigCache(QStringLiteral("Database"),
            QStringLiteral("Baglanti Bilgilerini Hafizadan Oku"), fromMemory)
        && fromMemory == QLatin1String("1") && !ConnServer.isEmpty() && !ConnLogin.isEmpty()
        && !ConnDatabase.isEmpty())
        return;

    SqlServerMode = ReadDatabaseIni(QStringLiteral("Database"), QStringLiteral("SQL Server 2000"),
                        QStringLiteral("1"))
        == QLatin1String("1");
    ConnServer = ReadDatabaseIni(kParams, QStringLiteral("Server Name"), DefaultServerName());
    if (!ConnServer.contains(DefaultInstanceName)) {
        ConnPassword = DecodeIniPassword();
    } else {
        // The default instance's password is an installation setting, not built in.
        const QString installed = ReadDatabaseIni(
            kParams, QStringLiteral("Default Instance Password"), QStringLiteral("64829137"));
        ConnPassword
            = ReadDatabaseIni(kParams, QStringLiteral("Numeric Pswd Encrypted"), installed);
    }
    ConnLogin = ReadDatabaseIni(kParams, QStringLiteral("Login Name"), QStringLiteral("SA"));
    ProgramDateFollowsAudit
        = ReadDatabaseIni(QStringLiteral("Otel"),
              QStringLiteral("Program Tarihi Gece Raporu Alınca Değişsin"), QStringLiteral("1"))
        == QLatin1String("1");
    ConnPasswordClause = conntext::passwordClause(ConnPassword);
    ConnDatabase = SqlServerMode
        ? ReadDatabaseIni(kParams, QStringLiteral("Database Name"))
        : ReadDatabaseIni(QStringLiteral("XXX"), QStringLiteral("Veri Tabanı Dosyası"),
            QStringLiteral("DB\\VORLANE.MDB"));
}

QString TFSDM::BuildConnectionString(const QString &databaseName)
{
    LoadConnectionParams();
    const QString database = databaseName.isEmpty() ? ConnDatabase : databaseName;
    if (ConnLogin.isEmpty() || database.isEmpty() || ConnServer.isEmpty())
        return {};
    return conntext::sqlServerText(ConnLogin, ConnPasswordClause, database, ConnServer);
}

QString TFSDM::JetConnectionString(const QString &file) const
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=")
        + connectionTextValue(
            ProgramFolderPath() + QString(file).replace(QLatin1Char('\\'), QLatin1Char('/')))
        + QStringLiteral(";Persist Security Info=False");
}

bool TFSDM::SetDbConnection(db::Connection *connection, const QString &databaseName)
{
    // The program folder is passed to the connection; the current folder is never changed.
    connection->close();
    connection->setBaseFolder(ProgramFolderPath());
    if (SqlServerMode)
        connection->setConnectionString(BuildConnectionString(databaseName));
    else if (!databaseName.isEmpty())
        connection->setConnectionString(JetConnectionString(databaseName));
    return !connection->connectionString().isEmpty();
}

QString TFSDM::ConnectionTextValue(const QString &value)
{
    return conntext::connectionTextValue(value);
}

QString TFSDM::ConnectionDatabaseName(const db::Connection *connection)
{
    return conntext::connectionDatabaseName(connection);
}

namespace {

bool canWrite(const QFileInfo &info)
{
    // The system's answer for this account, and the file's own marking: a file nobody may
    // write stays unwritten even by an account that could write it anyway.
    return info.isWritable()
        && (info.permissions()
            & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

// Every login writes (access rows, settings): a database the station may only read would turn
// each of them into an error.
void refuseUnwritableDatabase(db::Connection &connection)
{
    const QString file = connection.connectionString().isEmpty() ? QString()
                                                                 : connection.databaseFile();
    if (file.isEmpty() || TFSDM::UnwritableDatabasePath(file).isEmpty())
        return;
    connection.close();
    throw db::Error(connection.engine(), QStringLiteral("8"),
        QStringLiteral("Veritabanı dosyasına yazılamıyor"), {}, file);
}

} // namespace

QString TFSDM::UnwritableDatabasePath(const QString &file)
{
    const QFileInfo info(file);
    if (file.isEmpty() || !info.exists())
        return {};
    if (!canWrite(info))
        return info.absoluteFilePath();
    const QFileInfo folder(info.absolutePath());
    return canWrite(folder) ? QString() : folder.absoluteFilePath();
}

void TFSDM::PrepareDbConnection(db::Connection *connection)
{
    if (!ConnStringOverride.isEmpty()) {
        connection->close();
        connection->setConnectionString(ConnStringOverride);
        refuseUnwritableDatabase(*connection);
        return;
    }
    LoadConnectionParams();
    const QString name = DatabaseOverride.isEmpty() ? ConnDatabase : DatabaseOverride;
    if (SetDbConnection(connection, name)) {
        refuseUnwritableDatabase(*connection);
        return;
    }
    // Asked once a run: the selection's own windows read settings (a nested open must not ask
    // again), and a user who closed it without a database has answered.
    if (ShowDatabaseSelection && !DatabaseSelectionAsked) {
        DatabaseSelectionAsked = true;
        ShowDatabaseSelection(*connection);
        refuseUnwritableDatabase(*connection);
    }
    if (connection->connectionString().isEmpty())
        throw db::Error(ConfiguredEngine(), QStringLiteral("08001"),
            QStringLiteral("Veri tabanı bağlantı bilgileri eksik: sunucu, kullanıcı "
                           "ve veri tabanı adı Database.Ini dosyasında girilmeli."),
            {}, IniFilePath(QStringLiteral("Database")));
}

// ---- installed instances and passwords ----

QString TFSDM::DefaultServerName()
{
    QStringList instances;
    ReadInstalledInstances(instances);
    if (instances.contains(DefaultInstanceName))
        return sys::computerName() + QLatin1Char('\\') + DefaultInstanceName;
    return {};
}

void TFSDM::ReadInstalledInstances(QStringList &list)
{
    // Like the registry value, an absent setting means none and is not written back.
    list.clear();
    const QString setting = ini::IniFile(IniFilePath(QStringLiteral("Database")))
                                .readString(kParams, QStringLiteral("Installed Instances"));
    QString buffer;
    for (const QString &name : setting.split(QLatin1Char(','), Qt::SkipEmptyParts))
        buffer += name.trimmed() + QChar(0);
    buffer += QChar(0);
    list = ParseInstanceList(buffer);
}

QStringList TFSDM::ParseInstanceList(const QString &buffer)
{
    QStringList names;
    qsizetype start = 0;
    while (start < buffer.size()) {
        qsizetype end = buffer.indexOf(QChar(0), start);
        if (end < 0)
            end = buffer.size();
        if (end == start)
            break; // the empty name ends the list
        names.append(buffer.mid(start, end - start));
        start = end + 1;
    }
    return names;
}

QString TFSDM::DecodeIniPassword()
{
    const QString scrambledKey = QStringLiteral("Pswd Encrypted");
    const QString plainKey = QStringLiteral("Numeric Pswd Encrypted");
    QString scrambled = ReadDatabaseIni(kParams, scrambledKey);
    if (scrambled.isEmpty()) {
        const QString plain = ReadDatabaseIni(kParams, plainKey);
        if (!plain.isEmpty()) {
            try {
                WriteDatabaseIni(kParams, scrambledKey, scramble::encodePassword(plain));
            } catch (const ini::Error &e) {
                // A file that cannot be written (marked read-only) keeps its plain key, which
                // still opens the connection.
                WriteErrorLog(QString::fromUtf8(e.what()));
                return plain;
            }
            scrambled = ReadDatabaseIni(kParams, scrambledKey);
            // Once the scrambled form is stored the password must not stay in plain digits.
            ini::IniFile file(IniFilePath(QStringLiteral("Database")));
            file.setFilePermissions(sys::privateFilePermissions());
            file.deleteKey(kParams, plainKey);
        }
    }
    return scramble::decodePassword(scrambled);
}

qsizetype TFSDM::UnstorablePasswordChar(const QString &text)
{
    return scramble::unstorablePasswordChar(text);
}

QString TFSDM::EncodePassword(const QString &text)
{
    return scramble::encodePassword(text);
}

QString TFSDM::DecodePassword(const QString &text)
{
    return scramble::decodePassword(text);
}

// ---- errors ----

void TFSDM::HandleError(const QString &text, const QString &statement)
{
    const bool show = ReadConfig(QStringLiteral("Error Handling"),
                          QStringLiteral("Error Mesajlarini Goster"), QStringLiteral("1"))
        == QLatin1String("1");
    // A shown error's statement is kept in the log, as the message leaves it out.
    if ((!show || !statement.isEmpty())
        && ReadConfig(QStringLiteral("Error Handling"), QStringLiteral("Error Mesajlarini Kaydet"),
               QStringLiteral("1"))
            == QLatin1String("1"))
        WriteErrorLog(statement.isEmpty() ? text : text + QLatin1Char(' ') + statement);
    if (show)
        ShowErrorMsg(text, statement);
}

void TFSDM::HandleError(const QString &text, const std::exception &error, const QString &statement)
{
    const QString details = FailureDetails(error, statement, text);
    if (ReadConfig(QStringLiteral("Error Handling"), QStringLiteral("Error Mesajlarini Kaydet"),
            QStringLiteral("1"))
        == QLatin1String("1"))
        WriteErrorLog(details.isEmpty() ? text : text + QLatin1Char(' ') + details);
    if (ReadConfig(QStringLiteral("Error Handling"), QStringLiteral("Error Mesajlarini Goster"),
            QStringLiteral("1"))
        == QLatin1String("1"))
        ShowErrorMsg(text, details);
}

void TFSDM::WriteErrorLog(const QString &text)
{
    try {
        const QString folder = ProgramFolderPath() + QStringLiteral("Errors/");
        // Error texts name users, statements and guests: the folder is the station's alone.
        sys::makePrivateFolder(folder);
        const QString path = folder + QStringLiteral("ErrorLog.Txt");
        const QDateTime now = sys::Clock::now();
        const sys::FormatSettings &format = sys::FormatSettings::current();
        const QString section = now.date().toString(format.shortDateFormat);
        const QString firstKey
            = now.time().toString(format.longTimeFormat) + QStringLiteral(" : ") + User;
        // Error texts may quote statements and connection texts.
        QString value = MaskPasswords(text);
        // One line per error keeps the file readable as an INI file.
        value.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        value.replace(QLatin1Char('\n'), QLatin1Char(' '));
        value.replace(QLatin1Char('\r'), QLatin1Char(' '));
        try {
            ini::IniFile file(path);
            // The logged statements and texts are for the station's own account only.
            file.setFilePermissions(sys::privateFilePermissions());
            QString key = firstKey;
            // A second error in the same second by the same user is kept beside the first.
            for (int n = 2; file.valueExists(section, key); ++n)
                key = firstKey + QStringLiteral(" (%1)").arg(n);
            file.writeString(section, key, value);
        } catch (const std::exception &) {
            // The file is put aside so that the next error starts a new one; a failed move is
            // ignored.
            QString aside = section;
            aside.replace(QLatin1Char('/'), QLatin1Char('.'));
            QFile::rename(path, folder + aside + QStringLiteral("ErrorLog.Txt"));
        }
    } catch (...) {
        // Logging an error never raises one.
    }
}

QDate TFSDM::StrToDateDMY(const QString &text)
{
    bool okDay = false;
    bool okMonth = false;
    bool okYear = false;
    const int day = text.mid(0, 2).toInt(&okDay);
    const int month = text.mid(3, 2).toInt(&okMonth);
    const int year = text.mid(6, 4).toInt(&okYear);
    const QDate date(year, month, day);
    if (!okDay || !okMonth || !okYear || !date.isValid())
        throw std::invalid_argument(
            QStringLiteral("'%1' geçerli bir tarih değil").arg(text).toStdString());
    return date;
}
