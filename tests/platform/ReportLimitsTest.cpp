// No design can crash, hang or exhaust the station: deep expressions, integer overflow, huge
// texts, endless rows, pictures naming pipes, and broken files of every kind.

#include "platform/report/Engine.h"
#include "platform/report/Error.h"
#include "platform/report/Expression.h"
#include "platform/report/Fr3.h"
#include "platform/report/TableSource.h"

#include "tests/platform/ReportFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>

using namespace report;

namespace {

// Path of a stored design in the report fixture folder under the source tree; the folder prefix is
// a compile-time string macro joined to the literal, so the checked-in files are read wherever the
// test runs.
QString fixture(const char *name)
{
    return QStringLiteral(VORLANE_SOURCE_DIR "/tests/platform/fixtures/report/")
        + QLatin1String(name);
}

// One data band printed `rows` times holding one memo with `text` (XML-escaped here).
QByteArray oneMemoDesign(const QString &text, int rows = 1, const QString &memoExtra = {})
{
    // The first arg fills %1 with the row count; the second fills %2 and %3 in one pass, so a
    // percent sign inside the extra attributes or the text is not taken as a placeholder. Escaping
    // turns quotes, ampersands and angle brackets into entities, so the whole text lands in the
    // Text attribute as one value that the reader decodes back.
    return QStringLiteral("<TfrxReport><TfrxReportPage Name=\"Page1\"><TfrxMasterData "
                          "Name=\"MasterData1\" Height=\"20\" RowCount=\"%1\"><TfrxMemoView "
                          "Name=\"Derin\" Left=\"0\" Top=\"0\" Width=\"300\" Height=\"18\" %2 "
                          "Text=\"%3\"/></TfrxMasterData></TfrxReportPage></TfrxReport>")
        .arg(rows)
        .arg(memoExtra, text.toHtmlEscaped())
        .toUtf8();
}

// The message of the error preparing `design` gives, or empty when it prepares.
QString prepareError(const QByteArray &design, Limits limits = {})
{
    // Reading, limits and preparing all sit inside the try, so a fault found while parsing the XML
    // comes back the same way as one found while preparing; the prepared report itself is dropped.
    try {
        const Report r = readDesign(design);
        Engine engine(r);
        engine.setLimits(limits);
        engine.prepare();
        return {};
    } catch (const Error &e) {
        // The deep-expression test expects this text to name the memo and the place of the fault.
        return e.text();
    }
}

// Evaluates one expression against an empty design with no data source and default limits. On an
// Error it stores message() in *error and returns an invalid QVariant; on success *error is left
// as it was, so a caller that checks it passes a fresh empty string.
QVariant evaluate(const QString &expression, QString *error)
{
    const Report empty = emptyDesign();
    Engine engine(empty);
    try {
        return engine.evaluate(expression);
    } catch (const Error &e) {
        *error = e.message();
        return {};
    }
}

} // namespace

TEST(ReportLimits, DeepExpressionsAreRefusedNamingTheMemo)
{
    // 10000 + 1 + 10000 = 20001 characters between the brackets, the total the message reports
    // after ". karakter / ".
    const QString deep
        = QString(10000, QLatin1Char('(')) + QStringLiteral("1") + QString(10000, QLatin1Char(')'));
    QString error = prepareError(oneMemoDesign(QLatin1Char('[') + deep + QLatin1Char(']')));
    EXPECT_TRUE(error.contains(QStringLiteral("Derin"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("çok derin"))) << error.toStdString();
    // The message names the place of the fault and shows the text only around it.
    EXPECT_LT(error.size(), 400) << error.left(600).toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral(". karakter / 20001"))) << error.toStdString();

    // Nested aggregates and signs count as well; a long chain of operators is bounded too.
    QString sums = QStringLiteral("1");
    // Each pass wraps the previous text in one more SUM(..., MasterData1), giving 5000 nested
    // aggregates.
    for (int i = 0; i < 5000; ++i)
        sums = QStringLiteral("SUM(") + sums + QStringLiteral(",MasterData1)");
    // The other three texts are 20000 unary minus signs before 1, and a flat sum of 50001 ones,
    // 100001 characters, that nests nothing yet is still refused. The last is 5000 open
    // parentheses followed by 5000 not operators with no closing parenthesis.
    for (const QString &text : { sums, QString(20000, QLatin1Char('-')) + QStringLiteral("1"),
             QStringLiteral("1") + QStringLiteral("+1").repeated(50000),
             QString(5000, QLatin1Char('(')) + QStringLiteral("not ").repeated(5000) }) {
        error = prepareError(oneMemoDesign(QLatin1Char('[') + text + QLatin1Char(']')));
        EXPECT_TRUE(error.contains(QStringLiteral("Derin"))) << error.left(200).toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("İfade çok"))) << error.left(200).toStdString();
    }

    // What real designs nest is well inside the bound.
    const QString fine
        = QString(200, QLatin1Char('(')) + QStringLiteral("2") + QString(200, QLatin1Char(')'));
    // 200 levels of parentheses around 2, times 3, gives 6; integer literals come back as qint64,
    // so the QVariant compares equal only to a qint64.
    EXPECT_EQ(evaluate(fine + QStringLiteral(" * 3"), &error), QVariant(qint64(6)));
    // 1 followed by 500 times "+1" is 501, far inside the bound that the 50000-operator chain
    // above exceeds.
    EXPECT_EQ(evaluate(QStringLiteral("1") + QStringLiteral("+1").repeated(500), &error),
        QVariant(qint64(501)));
}

TEST(ReportLimits, IntegerArithmeticIsCheckedNotWrappedOrTrapped)
{
    // An invalid expected QVariant means the expression must fail; qint64(0) and QString() are
    // valid QVariants, so those cases expect zero and an empty string rather than an error.
    const struct
    {
        const char *expression;
        QVariant expected; // invalid: an error
    } cases[] = {
        { "(-9223372036854775807-1) div -1", {} },
        { "(-9223372036854775807-1) mod -1", qint64(0) },
        { "-(-9223372036854775807-1)", {} },
        { "9223372036854775807 + 1", {} },
        { "-9223372036854775807 - 2", {} },
        { "4611686018427387904 * 2", {} },
        { "3037000499 * 3037000499", qint64(9223372030926249001) },
        { "7 div -1", qint64(-7) },
        { "-7 mod 3", qint64(-1) },
        { "1e300 div 2", {} },
        { "IntToStr(1e300)", {} },
        { "IntToStr(9007199254740993)", QStringLiteral("9007199254740993") },
        { "Round(1e19)", {} },
        { "Round(-2.5)", qint64(-3) },
        { "Trunc(-1e19)", {} },
        { "Trunc(-7.9)", qint64(-7) },
        { "Abs(-9223372036854775807-1)", {} },
        { "Abs(-5)", qint64(5) },
        { "Copy('abcdef', 1e300, 2)", QString() },
        { "Copy('abcdef', 2, 1e300)", QStringLiteral("bcdef") },
    };
    // -9223372036854775807-1 is the smallest qint64, written that way because 9223372036854775808
    // is itself out of range. Dividing it by -1, negating it or taking Abs of it overflows, while
    // mod -1 is 0. 3037000499 squared is 9223372030926249001, just under the largest qint64, and
    // 4611686018427387904 * 2 is 2^63, one past it. -7 mod 3 is -1 and Trunc(-7.9) is -7, toward
    // zero; Round(-2.5) is -3, halves away from zero. 9007199254740993 is 2^53 + 1, which a double
    // cannot hold, so its exact string shows the literal stays an integer.
    for (const auto &c : cases) {
        QString error;
        const QVariant v = evaluate(QLatin1String(c.expression), &error);
        // A valid expected value demands both an empty error and an equal result, so a right value
        // that also reports an error fails.
        if (c.expected.isValid()) {
            EXPECT_TRUE(error.isEmpty()) << c.expression << ": " << error.toStdString();
            EXPECT_EQ(v, c.expected) << c.expression << ": " << v.toString().toStdString();
        } else {
            // For an expected error only the message is checked; the value is printed to show what
            // came back instead.
            EXPECT_FALSE(error.isEmpty()) << c.expression << " gave " << v.toString().toStdString();
        }
    }
}

// A width or precision past the text cap is refused where it is read, before a text that size
// is made (it took gigabytes and seconds); one within it still pads as asked.
TEST(ReportLimits, FormatWidthAndPrecisionAreBoundedWhereTheyAreRead)
{
    // Lengths are of the result's text, so padding counts: '%8d' of 42 is six spaces then 42,
    // '%.3f' of 1 is 1.000 (5 characters), and '%-1000d' of 7 is 7 followed by 999 spaces. 1048577
    // is one past 1 << 20, the default text cap asserted in the limits test below.
    const struct
    {
        const char *expression;
        int length; // of the result; -1: an error
    } cases[] = {
        { "Format('%999999999d', 1)", -1 },
        { "Format('%.999999999f', 1)", -1 },
        { "Format('%99999999999999999999d', 1)", -1 }, // past any integer
        { "Format('%.1048577d', 1)", -1 },
        { "Format('%8d', 42)", 8 },
        { "Format('%.3f', 1)", 5 },
        { "Format('%-1000d', 7)", 1000 },
    };
    for (const auto &c : cases) {
        // Adds the expression to every failure in this iteration, so the checks below need no
        // message of their own for it.
        SCOPED_TRACE(c.expression);
        QString error;
        const QVariant v = evaluate(QLatin1String(c.expression), &error);
        if (c.length < 0) {
            // A refused case must carry this message fragment, not just any error.
            EXPECT_TRUE(error.contains(QStringLiteral("çok büyük"))) << error.toStdString();
        } else {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            EXPECT_EQ(v.toString().size(), c.length);
        }
    }
}

TEST(ReportLimits, AHugeTextIsCutAndDrawnFromOneCopy)
{
    // A 3 MB literal, and a 2 MB field value on 200 rows.
    const QString huge(3 * 1024 * 1024, QLatin1Char('x'));
    // 3 * 1024 * 1024 = 3145728 characters on each of three rows, three times the default cap of
    // 1048576.
    const Report literal = readDesign(oneMemoDesign(huge, 3));
    Engine engine(literal);
    const PreparedReport prepared = engine.prepare();
    // Only text primitives are gathered; the band may add primitives of other kinds.
    std::vector<const Primitive *> texts;
    for (const Primitive &p : prepared.pages.at(0).items)
        if (p.kind == Primitive::Text)
            texts.push_back(&p);
    ASSERT_EQ(texts.size(), 3u);
    // At most the cap plus 64, room for the marker added to a cut text, which the next check finds
    // at its end.
    EXPECT_LE(texts[0]->text.size(), (1 << 20) + 64);
    EXPECT_TRUE(texts[0]->text.endsWith(QStringLiteral("kesildi)")));
    // Equal data pointers mean the rows share one implicitly shared QString buffer, so the cut
    // text is held once rather than three times.
    EXPECT_EQ(texts[1]->text.constData(), texts[0]->text.constData());

    const Report bound = readDesign(QStringLiteral(
        "<TfrxReport><TfrxReportPage Name=\"Page1\"><TfrxMasterData Name=\"MasterData1\" "
        "Height=\"20\" DataSet=\"frDB\" DataSetName=\"frDB\"><TfrxMemoView Name=\"Uzun\" "
        "Width=\"300\" Height=\"18\" StretchMode=\"smActualHeight\" Text=\"[frDB.&#34;T&#34;]\"/>"
        "</TfrxMasterData></TfrxReportPage></TfrxReport>")
                                        .toUtf8());
    TableSource rows({ QStringLiteral("T") });
    // 200 rows of 2097152 characters each; with maxTextChars at 100000 each row's text is cut to
    // under a twentieth of its length.
    const QString value(2 * 1024 * 1024, QLatin1Char('y'));
    for (int i = 0; i < 200; ++i)
        rows.addRow({ value });
    Limits limits;
    limits.maxTextChars = 100000;
    Engine fromField(bound);
    fromField.setLimits(limits);
    fromField.setDataSource(QStringLiteral("frDB"), &rows);
    // The memo stretches to its text, yet every text below must point at one buffer, so the value
    // is not copied per row.
    const PreparedReport fieldReport = fromField.prepare();
    const QChar *first = nullptr;
    int count = 0;
    for (const PreparedPage &page : fieldReport.pages)
        for (const Primitive &p : page.items)
            if (p.kind == Primitive::Text) {
                EXPECT_LE(p.text.size(), 100000 + 64);
                // The first text's buffer is remembered, and every later text on any page must
                // share it.
                if (!first)
                    first = p.text.constData();
                EXPECT_EQ(p.text.constData(), first);
                ++count;
            }
    // Exactly one text per row, so none of the 200 rows is lost or split into several texts.
    EXPECT_EQ(count, 200);
}

TEST(ReportLimits, EndlessRowsAndPagesEndWithAClearError)
{
    Limits limits;
    limits.maxRows = 2000;
    // 2147483647 is the largest int, a RowCount no run can finish; only the row limit can end it.
    QString error = prepareError(oneMemoDesign(QStringLiteral("[Line]"), 2147483647), limits);
    EXPECT_TRUE(error.contains(QStringLiteral("2000 satır sınırını aştı"))) << error.toStdString();
    // Reset so the row limit of 2000 no longer applies and only the page limit can end this run.
    limits = Limits();
    limits.maxPages = 30;
    error = prepareError(oneMemoDesign(QStringLiteral("[Line]"), 2147483647), limits);
    EXPECT_TRUE(error.contains(QStringLiteral("30 sayfa sınırını aştı"))) << error.toStdString();
    // The defaults bound a run too.
    EXPECT_GT(Limits().maxRows, 0);
    EXPECT_GT(Limits().maxPages, 0);
    // The default text cap is exactly 1 << 20 = 1048576 characters, the figure the cut and format
    // tests rely on.
    EXPECT_EQ(Limits().maxTextChars, 1 << 20);
}

TEST(ReportLimits, APictureLinkReadsOnlyPlainFiles)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("boru"));
    // A named pipe with mode 0600: opening it to read waits for a writer that never comes, so the
    // engine must skip it without blocking. mkfifo returns 0 on success.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString png = dir.filePath(QStringLiteral("logo.png"));
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(png));
    // A pipe, an endless device, a directory and a real 4 by 4 PNG; only the last is a plain file.
    for (const QString &link : { fifo, QStringLiteral("/dev/zero"), dir.path(), png }) {
        const Report r = readDesign(QStringLiteral(
            "<TfrxReport><TfrxReportPage Name=\"Page1\"><TfrxMasterData Name=\"M\" RowCount=\"1\" "
            "Height=\"40\"><TfrxPictureView Name=\"Logo\" Width=\"40\" Height=\"30\" "
            "FileLink=\"%1\"/></TfrxMasterData></TfrxReportPage></TfrxReport>")
                                        .arg(link.toHtmlEscaped())
                                        .toUtf8());
        Engine engine(r);
        const PreparedReport prepared = engine.prepare(); // returns: nothing blocks
        // Exactly one image for the PNG and none for each of the others.
        EXPECT_EQ(prepared.images.size(), link == png ? 1u : 0u) << link.toStdString();
    }
}

// Broken designs of every kind, from a fixed seed and for a bounded time: each reads and
// prepares, or fails with a clear message; none crashes or hangs.
TEST(ReportLimits, BrokenDesignsFailClearlyAndNeverCrashOrHang)
{
    // Four starting designs: the shared list design and three stored ones; a fixture that cannot
    // be opened ends the test.
    QList<QByteArray> bases { QByteArray(reporttest::listDesign) };
    for (const char *name : { "list-comma.fr3", "invoice-1254.fr3", "master-detail-comma.fr3" }) {
        QFile f(fixture(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        bases << f.readAll();
    }
    // A fixed seed gives the same sequence of mutations on every run, so a failing design can be
    // reproduced.
    std::mt19937 random(35);
    // Returns 0 to n-1; n is raised to at least 1, so an empty design never causes a modulo by
    // zero.
    auto pick = [&](int n) { return int(random() % unsigned(std::max(1, n))); };
    static const char *const numbers[] = { "1e308", "-1e308", "99999999999999999999", "-5",
        "2147483647", "-2147483648", "0", "NaN", "1,5,5", "-0,0001" };
    // Matches attribute values that start with an optional minus sign and a digit, such as
    // ="18.89765" or ="-11", but not ="haCenter".
    static const QRegularExpression numeric(QStringLiteral("=\"-?[0-9][0-9.,]*\""));
    auto mutate = [&](QByteArray design) {
        // pick(7) gives 0 to 6; cases 0 to 5 are named and 6 falls to the default.
        switch (pick(7)) {
        case 0: // truncated
            // Cut to a random length from 0 up to one byte short of the whole.
            return design.left(pick(int(design.size())));
        case 1: // flipped bytes
            // One to twenty bytes are overwritten with random values.
            for (int i = 0, n = 1 + pick(20); i < n; ++i)
                design[pick(int(design.size()))] = char(random());
            return design;
        case 2: { // huge, negative and odd numbers
            QString text = QString::fromUtf8(design);
            QRegularExpressionMatchIterator it = numeric.globalMatch(text);
            QList<QRegularExpressionMatch> matches;
            while (it.hasNext())
                matches << it.next();
            // Replacing from the last match back keeps the start offsets of earlier matches valid,
            // since a replacement can change the text's length; each value is swapped with a
            // chance of one in three.
            for (int i = int(matches.size()) - 1; i >= 0; --i)
                if (pick(3) == 0)
                    text.replace(matches[i].capturedStart(), matches[i].capturedLength(),
                        QStringLiteral("=\"%1\"").arg(QLatin1String(numbers[pick(10)])));
            return text.toUtf8();
        }
        case 3: { // deep nesting in a memo
            // The first Text=" at or after a random point, which can also be the tail of a longer
            // name such as ScriptText.Text; 6 is the length of Text=", so the insertion goes just
            // inside the quote.
            const int at = int(design.indexOf("Text=\"", pick(int(design.size()))));
            if (at < 0)
                return design;
            // 3000 to 7999 open parentheses that are never closed.
            return design.left(at + 6) + "[" + QByteArray(3000 + pick(5000), '(') + "1]"
                + design.mid(at + 6);
        }
        case 4: { // a huge text
            const int at = int(design.indexOf("Text=\"", pick(int(design.size()))));
            if (at < 0)
                return design;
            // Two million characters placed at the start of a text value.
            return design.left(at + 6) + QByteArray(2'000'000, 'w') + design.mid(at + 6);
        }
        case 5: // deep XML
            // 5000 nested empty elements placed before each closing page tag.
            return design.replace("</TfrxReportPage>",
                QByteArray("<a>").repeated(5000) + QByteArray("</a>").repeated(5000)
                    + "</TfrxReportPage>");
        default: // an element cut out
        {
            // One tag, from a '<' at or after a random point to the next '>', is removed; with no
            // such pair the design is kept as it is.
            const int from = int(design.indexOf('<', pick(int(design.size()))));
            const int to = int(design.indexOf('>', from + 1));
            if (from < 0 || to < 0)
                return design;
            return design.left(from) + design.mid(to + 1);
        }
        }
    };
    // Tighter than the defaults, so a mutated design that runs long stops quickly.
    Limits limits;
    limits.maxPages = 200;
    limits.maxRows = 5000;
    limits.maxTextChars = 100000;
    QElapsedTimer clock;
    clock.start();
    int tried = 0, prepared = 0;
    // At most 400 designs or 60 seconds, whichever ends first.
    for (; tried < 400 && clock.elapsed() < 60000; ++tried) {
        QByteArray design = bases[pick(int(bases.size()))];
        // One or two mutations, each applied to the result of the previous one.
        for (int k = 0, n = 1 + pick(2); k < n; ++k)
            design = mutate(design);
        try {
            const Report r = readDesign(design);
            Engine engine(r);
            engine.setLimits(limits);
            TableSource rows;
            // 20 rows in group A and 20 in group B, bound under three names so designs that use
            // frDB2 or frDB3 find data too; one table serves all three.
            reporttest::fillRows(rows, 20, 20);
            for (const char *name : { "frDB", "frDB2", "frDB3" })
                engine.setDataSource(QLatin1String(name), &rows);
            engine.prepare();
            ++prepared;
        } catch (const Error &e) {
            // An error must say something; any other exception type escapes this catch and the
            // test framework reports it as a failure.
            EXPECT_FALSE(e.message().trimmed().isEmpty()) << tried;
        }
    }
    // More than 50 tries shows no design took too long; more than 0 prepared shows some mutated
    // designs still make a working report.
    EXPECT_GT(tried, 50);
    EXPECT_GT(prepared, 0);
}
