/*
 * Keeps one list's option rows in the OPTIONS table of the set-up connection, on top of the
 * TFStdDev list form. Before each post, a hook fills the section, the flags and the timestamps.
 * ShowConstantsList shows the list modally through FSDM with a filter.
 */
#include "forms/Sabitler.h"

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "platform/db/Field.h"
#include "platform/sys/Clock.h"

namespace {

TFSabitler *FSabitler = nullptr;

} // namespace

TFSabitler::TFSabitler(QWidget *parent)
    : TFStdDev(parent)
{
    setObjectName(QStringLiteral("FSabitler"));
    setWindowTitle(QStringLiteral("Sabitler"));
    // Without FSDM, the dataset gets no connection.
    tDBG->setConnection(FSDM ? FSDM->DBSetup : nullptr);
    tDBG->seteTableName(QStringLiteral("OPTIONS"));
    // The list's column captions.
    FieldCaptions = {
        { QStringLiteral("NAME"), QStringLiteral("Adı") },
        { QStringLiteral("VALUE"), QStringLiteral("Değeri") },
        { QStringLiteral("ACTIVE"), QStringLiteral("Aktif") },
        { QStringLiteral("SECTION"), QStringLiteral("Bölüm") },
    };
    tDBG->seteColumns(
        QStringLiteral("ID, NAME, VALUE, ACTIVE, SECTION, MODIFIED, CREATED, DELETED"));
    // The hook captures this, so the destructor clears it and a later post cannot call into a
    // destroyed form.
    tDBG->BeforePost = [this](db::DataSet &) { tDBGBeforePost(); };
}

TFSabitler::~TFSabitler()
{
    tDBG->BeforePost = nullptr;
}

void TFSabitler::tDBGBeforePost()
{
    // The section is stored upper-cased: a Section of "stok.birim" is written as "STOK.BIRIM".
    const QString section = Section.isEmpty() ? TFStdDev::ConstantsSection : Section;
    // The state is read before any field is set, so it still tells an insert from an edit.
    const bool inserting = tDBG->state() == db::dsInsert;
    const QDateTime now = sys::Clock::now();
    tDBG->fieldByName(QStringLiteral("SECTION"))->setAsString(section.toUpper());
    tDBG->fieldByName(QStringLiteral("ACTIVE"))->setAsBoolean(true);
    tDBG->fieldByName(QStringLiteral("DELETED"))->setAsBoolean(false);
    // The creation time is the insert's; an edit keeps it and stamps MODIFIED.
    if (inserting)
        tDBG->fieldByName(QStringLiteral("CREATED"))->setAsDateTime(now);
    else
        tDBG->fieldByName(QStringLiteral("MODIFIED"))->setAsDateTime(now);
    // An empty VALUE takes the row's NAME: a row named "KG" with no value is stored with VALUE
    // "KG".
    db::Field *value = tDBG->fieldByName(QStringLiteral("VALUE"));
    if (value->asString().isEmpty())
        value->setAsString(tDBG->fieldByName(QStringLiteral("NAME"))->asString());
}

int ShowConstantsList(QWidget *opener, const QString &filter)
{
    Q_UNUSED(opener)
    if (!FSDM)
        return 0;
    return FSDM->ShowModalFormFiltered(FSabitler, filter);
}
