/*
 * Provides the program date, the login status line, date helpers and the action log.
 * GetProgramDate reads PTARIH three ways in turn: through OpenDateQuery on qRaporTarih, then
 * through RunSql6 on q6, and only then does it seed the table with today's date and read it back.
 * ShowLoginInfo builds a status line from the login fields and that date, then shows a picture
 * named after the database if one exists in the program folder. WriteActionLog appends timestamped
 * keys to an ini file under the Actions folder and swallows any failure.
 */
#include "core/SDM.h"

#include "data/VorlaneDB.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "platform/sys/Clock.h"
#include "platform/sys/FormatSettings.h"
#include "platform/sys/PrivateFile.h"
#include "platform/ui/SilentAbort.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QRandomGenerator>

namespace {

const QString DateQuery = QStringLiteral("SELECT TARIH FROM PTARIH WITH (NOLOCK)");

} // namespace

QString TFSDM::ProgramDateSeedSql(const QDate &today) const
{
    // The insert text comes from the active dialect, so the seed statement follows the engine that
    // is connected or configured.
    return Dialect().insertWhenEmptySql(
        QStringLiteral("PTARIH"), QStringLiteral("TARIH"), SqlDateLiteral(today));
}

QDate TFSDM::GetProgramDate()
{
    const QDate today = sys::Clock::today();
    // Modules numbered above 8, and setups where the date does not follow the audit, use the clock
    // date and never touch PTARIH.
    if (ActiveModuleNo > 8 || !ProgramDateFollowsAudit)
        return today;

    bool found = false;
    try {
        // False means either no row or a failure that the report policy handled, such as a lost
        // connection being closed.
        found = OpenDateQuery(DateQuery);
    } catch (const ui::SilentAbort &) {
        // The failure has been told; a second reading and the seed would fail alike and tell
        // it twice more.
        throw;
    }
    if (found)
        return qRaporTarih->fieldByName(QStringLiteral("TARIH"))->asDateTime().date();

    // The second reading goes through q6, which reports a failing select itself instead of closing
    // the connection.
    RunSql6(DateQuery);
    if (q6 && q6->active() && !q6->isEmpty())
        return q6->fieldByName(QStringLiteral("TARIH"))->asDateTime().date();

    // The seed runs only when neither reading found a row. The date is then read back rather than
    // taken as today, so whatever the table holds after the insert wins.
    DB->execute(ProgramDateSeedSql(today));
    const QDate result = SqlLookupDate(DateQuery).date();
    WriteLog(QStringLiteral("PTARIH"), QStringLiteral("0"), QStringLiteral("SETPROGDATE"),
        SqlDateLiteral(today) + QStringLiteral(" ONBURO"));
    return result;
}

QString TFSDM::DbDataSourceName() const
{
    const QString text = DB ? DB->connectionString() : QString();
    // The key is matched case-insensitively. Example: "Provider=X;Data Source=C:\db\a.db;User=u"
    // yields "C:\db\a.db". With no ';' after the key, the rest of the text is returned.
    const int at = text.indexOf(QLatin1String("Data Source="), 0, Qt::CaseInsensitive);
    if (text.isEmpty() || at < 0)
        return QStringLiteral("No Database Selected");
    const int start = at + int(qstrlen("Data Source="));
    const int end = text.indexOf(u';', start);
    return text.mid(start, end < 0 ? -1 : end - start);
}

void TFSDM::ShowLoginInfo()
{
    QString branch = LoginBranchCode.isEmpty() && LoginBranchId.isEmpty()
        ? QStringLiteral(" All Branches ")
        : QStringLiteral(" Branch : ") + LoginBranchCode + QStringLiteral(" ");
    if (!UserBranchCodes.isEmpty())
        branch += QStringLiteral(" Branches : ") + UserBranchCodes;

    QString line = GetProgramDate().toString(sys::FormatSettings::current().shortDateFormat)
        + QStringLiteral(" : ") + User + QStringLiteral(" (") + QString::number(UserLevel)
        + QStringLiteral(") Logged In ");
    QString picture;
    // The override name comes first. SQL Server mode uses the connection's database name and adds
    // the version. Any other setup shows the data source from the connection string.
    if (!DatabaseOverride.isEmpty()) {
        line += DatabaseOverride + branch + MainCurrencyCode + QStringLiteral(" ") + UserLanguage;
        picture = DatabaseOverride;
    } else if (SqlServerMode) {
        const QString database = DB ? DB->databaseName() : QString();
        line += database + branch + QStringLiteral(" ") + MainCurrencyCode + QStringLiteral(" ")
            + UserLanguage.toUpper() + QStringLiteral(" Ver : ") + ProgramVersionText;
        picture = database;
    } else {
        line += DbDataSourceName() + QStringLiteral(" ") + MainCurrencyCode + QStringLiteral(" ")
            + UserLanguage;
        picture = DbDataSourceName();
    }
    SetStatusText(line, 1);

    // Only the file-name part of the name is used. For example, a data source "C:\x\firma" looks
    // for "firma.jpg" in the program folder.
    const QString file
        = ProgramFolderPath() + QFileInfo(picture).fileName() + QStringLiteral(".jpg");
    if (!QFileInfo::exists(file))
        return;
    // Only the first top-level window that has a "MainImage" label gets the picture.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *image = w->findChild<QLabel *>(QStringLiteral("MainImage"))) {
            image->setPixmap(QPixmap(file));
            break;
        }
}

QDate TFSDM::FirstDayOfMonth(const QDate &date)
{
    return QDate(date.year(), date.month(), 1);
}

QDate TFSDM::FirstDayOfYear(const QDate &date)
{
    return QDate(date.year(), 1, 1);
}

QDate TFSDM::LastDayOfYear(const QDate &date)
{
    return QDate(date.year(), 12, 31);
}

QDate TFSDM::LastDayOfMonth(const QDate &date)
{
    // The table holds February's common-year length; the next step corrects it, so February 2024
    // ends on the 29th.
    static const int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    int last = days[date.month() - 1];
    if (date.month() == 2 && QDate::isLeapYear(date.year()))
        last = 29;
    return QDate(date.year(), date.month(), last);
}

void TFSDM::WriteActionLog(const QString &fileName, const QString &text)
{
    try {
        QString name = fileName;
        // Slashes become dots before the file name is taken, so "a/b" names the file "a.b" instead
        // of "b", and the file stays inside Actions.
        name.replace(u'/', u'.');
        name = QFileInfo(name).fileName();
        if (name.isEmpty())
            return;
        const QString folder = ProgramFolderPath() + QStringLiteral("Actions");
        if (!sys::makePrivateFolder(folder))
            return;
        ini::IniFile file(folder + u'/' + name);
        const QString stamp
            = sys::Clock::now().toString(sys::FormatSettings::current().shortDateFormat + u' '
                + sys::FormatSettings::current().longTimeFormat);
        // A second line in the same second gets the next free number, never the same key.
        const QStringList keys = file.readSection(QStringLiteral("Liste"));
        // The numbering starts at a random value in 10..98 and counts up from there until it finds
        // a key the section does not hold yet.
        int suffix = 10 + int(QRandomGenerator::global()->bounded(89));
        QString key;
        for (int tries = 0; tries < 1000; ++tries, ++suffix) {
            key = stamp + QStringLiteral(" (") + QString::number(suffix) + QStringLiteral(")");
            if (!keys.contains(key, Qt::CaseInsensitive))
                break;
        }
        file.writeString(QStringLiteral("Liste"), key, text);
    } catch (...) {
        // An action log line is never worth stopping the caller for.
    }
}
