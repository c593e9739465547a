/*
 * A cell of the grid's filter row: an operator button with a menu and one or two value editors,
 * chosen by the column's kind, that together produce a FilterCondition. User edits set m_modified
 * through markModified, which ignores changes made while setCondition shows a condition from
 * outside (m_showing). condition reads the editors into a condition or an error message, and post
 * checks it, warns once per refusal and emits posted. eventFilter, installed on every value
 * editor, posts on Enter, on leaving the cell and on stepping a date, and emits reverted on
 * Escape. The second editor holds a range's upper end and is visible only for a range operator.
 */
#include "platform/grid/FilterCell.h"

#include "platform/db/Field.h"
#include "platform/sys/Clock.h"
#include "platform/sys/FormatSettings.h"
#include "platform/ui/MessagePresenter.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTimeEdit>
#include <QToolButton>

#include <algorithm>

namespace grid {

namespace {

// Dates are written in the station's short date format, the same order parseTypedDate reads.
QString shownDate(const QDate &date)
{
    return date.toString(sys::FormatSettings::current().shortDateFormat);
}

} // namespace

// Reads two or three numbers split by '.', '/' or '-', in the order of the short date format, and
// a two-part date takes today's year. A part may have two digits, or up to four when it is the
// third part or has exactly four. With "dd.MM.yyyy", "5.3" is day 5, month 3 of today's year. An
// impossible day or month, or an empty or non-numeric part, gives an invalid date.
QDate parseTypedDate(const QString &text, const QDate &today)
{
    static const QRegularExpression separators(QStringLiteral("[./-]"));
    const QStringList parts = text.trimmed().split(separators);
    if (parts.size() < 2 || parts.size() > 3)
        return {};
    int numbers[3] = { 0, 0, 0 };
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        numbers[i] = parts.at(i).toInt(&ok);
        if (!ok || parts.at(i).size() > (i == 2 || parts.at(i).size() == 4 ? 4 : 2))
            return {};
    }
    // The order of day, month and year is the short date format's.
    const QString format = sys::FormatSettings::current().shortDateFormat;
    // A letter missing from the format gives -1, so year-first is taken only when the format has
    // both day and month after the year.
    const qsizetype d = format.indexOf(u'd'), m = format.indexOf(u'M'), y = format.indexOf(u'y');
    int day = 0, month = 0, year = today.year();
    if (y >= 0 && y < d && y < m) {
        // Year first: a two-part date is month and day.
        if (parts.size() == 3) {
            year = numbers[0];
            month = numbers[1];
            day = numbers[2];
        } else {
            month = numbers[0];
            day = numbers[1];
        }
    } else {
        // A format lacking the day or month letter is read day first.
        const bool dayFirst = d < 0 || m < 0 || d < m;
        day = dayFirst ? numbers[0] : numbers[1];
        month = dayFirst ? numbers[1] : numbers[0];
        if (parts.size() == 3) {
            year = numbers[2];
            // Two digits: 1930 to 2029, as the desks' systems read them.
            if (parts.at(2).size() <= 2)
                year += year < 30 ? 2000 : 1900;
        }
    }
    return QDate(year, month, day);
}

// A null test reads "Boş" unless the operator is NotEqual, which reads "Boş Değil". The pattern
// and range operators have words, and the rest show their operatorSql text.
QString operatorCaption(FilterOperator op, bool nullTest)
{
    if (nullTest)
        return op == FilterOperator::NotEqual ? QStringLiteral("Boş Değil") : QStringLiteral("Boş");
    switch (op) {
    case FilterOperator::Like:
        return QStringLiteral("Benzer");
    case FilterOperator::NotLike:
        return QStringLiteral("Benzemez");
    case FilterOperator::Between:
        return QStringLiteral("Arasında");
    case FilterOperator::NotBetween:
        return QStringLiteral("Arasında Değil");
    default:
        return operatorSql(op);
    }
}

// updateOperatorButton runs after the editors exist, since it reads them and hides or shows the
// second one.
FilterCell::FilterCell(const FilterColumn &column, db::Field *field, QWidget *parent)
    : QWidget(parent)
    , m_column(column)
    , m_field(field)
{
    setObjectName(QStringLiteral("filter_") + column.fieldName);
    buildEditors();
    updateOperatorButton();
}

bool FilterCell::isDate() const
{
    return m_date[0] != nullptr;
}

// The first value editor of whichever kind the column built, falling back to the text editor.
QWidget *FilterCell::editor() const
{
    if (m_bool)
        return m_bool;
    if (m_date[0])
        return m_date[0];
    if (m_time[0])
        return m_time[0];
    return m_text[0];
}

void FilterCell::buildEditors()
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    buildOperatorButton();
    layout->addWidget(m_opButton);
    // The second editor holds a range's upper end; a yes/no column has no range.
    const int editors = m_column.kind == ColumnKind::Boolean ? 1 : 2;
    for (int i = 0; i < editors; ++i) {
        QWidget *w = buildValueEditor(i);
        w->setObjectName(i == 0 ? QStringLiteral("value") : QStringLiteral("value2"));
        // Every value editor is watched so eventFilter sees its keys and focus changes. The second
        // starts hidden until a range operator is chosen.
        w->installEventFilter(this);
        w->setVisible(i == 0);
        layout->addWidget(w, 1);
    }
}

void FilterCell::buildOperatorButton()
{
    m_opButton = new QToolButton(this);
    m_opButton->setObjectName(QStringLiteral("operator"));
    m_opButton->setPopupMode(QToolButton::InstantPopup);
    m_opButton->setAutoRaise(true);
    m_opButton->setToolTip(QStringLiteral("Karşılaştırma"));
    auto *menu = new QMenu(m_opButton);
    auto add = [this, menu](FilterOperator op, bool nullTest) {
        menu->addAction(operatorCaption(op, nullTest), this, [this, op, nullTest] {
            setOperator(op, nullTest);
            // A new operator on a value (or a null test) changes the filter at once.
            if (nullTest || !valueEmpty(0))
                post();
        });
    };
    add(FilterOperator::Equal, false);
    add(FilterOperator::NotEqual, false);
    // Besides the null tests, a Boolean column offers only '=' and its negation; only text columns
    // get the pattern operators.
    if (m_column.kind != ColumnKind::Boolean) {
        add(FilterOperator::Less, false);
        add(FilterOperator::LessEqual, false);
        add(FilterOperator::Greater, false);
        add(FilterOperator::GreaterEqual, false);
        if (m_column.kind == ColumnKind::Text) {
            add(FilterOperator::Like, false);
            add(FilterOperator::NotLike, false);
        }
        add(FilterOperator::Between, false);
        add(FilterOperator::NotBetween, false);
    }
    // Below the separator are the null tests: Equal with nullTest is "Boş" and NotEqual is "Boş
    // Değil".
    menu->addSeparator();
    add(FilterOperator::Equal, true);
    add(FilterOperator::NotEqual, true);
    m_opButton->setMenu(menu);
}

QWidget *FilterCell::buildValueEditor(int which)
{
    switch (m_column.kind) {
    case ColumnKind::Boolean:
        return buildBooleanEditor();
    case ColumnKind::Date:
        return buildDateEditor(which);
    case ColumnKind::Time:
        return buildTimeEditor(which);
    default:
        return buildTextEditor(which);
    }
}

QWidget *FilterCell::buildBooleanEditor()
{
    m_bool = new QComboBox(this);
    m_bool->addItems({ QString(), QStringLiteral("Evet"), QStringLiteral("Hayır") });
    // A yes/no choice filters at once. setCondition and setText set m_showing while they change
    // the index, so showing a value neither marks nor posts.
    connect(m_bool, &QComboBox::currentIndexChanged, this, [this] {
        if (m_showing)
            return;
        markModified();
        post();
    });
    return m_bool;
}

QWidget *FilterCell::buildDateEditor(int which)
{
    // Typed as the list shows dates; the calendar is a button away.
    QLineEdit *date = m_date[which] = new QLineEdit(this);
    // With "dd.MM.yyyy" the placeholder reads "dd.mm.yyyy".
    date->setPlaceholderText(sys::FormatSettings::current().shortDateFormat.toLower());
    QAction *calendar = date->addAction(
        style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    calendar->setObjectName(QStringLiteral("calendar%1").arg(which));
    calendar->setToolTip(QStringLiteral("Takvim"));
    connect(calendar, &QAction::triggered, this, [this, which] { openCalendar(which); });
    // textEdited fires only for the user's typing, so the calendar and stepDate, which set the
    // text in code, call markModified themselves.
    connect(date, &QLineEdit::textEdited, this, &FilterCell::markModified);
    return date;
}

// Invalid for a column without this date editor, or for text parseTypedDate cannot read.
QDate FilterCell::typedDate(int which) const
{
    return m_date[which] ? parseTypedDate(m_date[which]->text(), sys::Clock::today()) : QDate();
}

// The popup opens below the editor on the typed date, else on the working day, and deletes itself
// when closed. Choosing a day writes it in the short date format, marks the cell modified and
// hands focus back to the editor. The editor's focus loss when a popup opens carries
// PopupFocusReason, which eventFilter does not post on, so opening the calendar applies nothing.
void FilterCell::openCalendar(int which)
{
    if (!m_date[which])
        return;
    QLineEdit *edit = m_date[which];
    const QDate typed = typedDate(which);
    auto *popup = new QCalendarWidget(this);
    popup->setWindowFlags(Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setGridVisible(true);
    popup->setSelectedDate(typed.isValid() ? typed : sys::Clock::workingDay());
    connect(popup, &QCalendarWidget::activated, this, [this, popup, edit](const QDate &day) {
        edit->setText(shownDate(day));
        markModified();
        popup->close();
        edit->setFocus(Qt::PopupFocusReason);
    });
    // A single click chooses a day as well, because clicked is forwarded to activated.
    connect(popup, &QCalendarWidget::clicked, popup, &QCalendarWidget::activated);
    popup->adjustSize();
    // Placed under the editor, or above it if that would run past the screen's bottom. It is kept
    // within the screen's left and right edges, and sits at the left edge when wider than the
    // screen.
    QRect place(edit->mapToGlobal(QPoint(0, edit->height())), popup->sizeHint());
    if (const QScreen *screen = edit->screen()) {
        const QRect room = screen->availableGeometry();
        if (place.bottom() > room.bottom())
            place.moveBottom(edit->mapToGlobal(QPoint(0, 0)).y() - 1);
        place.moveLeft(std::clamp(
            place.left(), room.left(), std::max(room.left(), room.right() - place.width())));
    }
    popup->setGeometry(place);
    popup->show();
}

QWidget *FilterCell::buildTimeEditor(int which)
{
    QTimeEdit *time = m_time[which] = new QTimeEdit(this);
    time->setDisplayFormat(QStringLiteral("HH:mm"));
    // QTimeEdit shows the special text at its minimum, midnight by default, so midnight reads as
    // an empty time. condition then adds nothing for it unless it ends a range.
    time->setSpecialValueText(QStringLiteral(" "));
    time->setTime(QTime(0, 0));
    // timeChanged also fires for times set in code. m_showing keeps setCondition's changes from
    // counting, and the initial setTime runs before this connection.
    connect(time, &QTimeEdit::timeChanged, this, &FilterCell::markModified);
    return time;
}

QWidget *FilterCell::buildTextEditor(int which)
{
    QLineEdit *text = m_text[which] = new QLineEdit(this);
    text->setClearButtonEnabled(false);
    connect(text, &QLineEdit::textEdited, this, &FilterCell::markModified);
    // A text makes "=" a prefix search: the operator shown follows the text.
    if (which == 0 && m_column.kind == ColumnKind::Text)
        connect(text, &QLineEdit::textChanged, this, &FilterCell::updateOperatorButton);
    return text;
}

// Choosing an operator counts as an edit even with no value, and redraws the button.
void FilterCell::setOperator(FilterOperator op, bool nullTest)
{
    m_op = op;
    m_nullTest = nullTest;
    markModified();
    updateOperatorButton();
}

// The button shows a short symbol ("~", "[]", "∅" and their negations) or the operator's caption,
// with the full caption as tooltip. The value editors are disabled for a null test, and the second
// is shown only for a range.
void FilterCell::updateOperatorButton()
{
    const bool range = !m_nullTest && isRangeOperator(m_op);
    // The button names the comparison the database makes, as the filter box does.
    FilterOperator shown = m_op;
    // For a text column, the condition the current text would give decides what is shown: when it
    // is a prefix search, the button shows Like although m_op is unchanged.
    if (const std::optional<FilterCondition> c
        = m_column.kind == ColumnKind::Text && m_text[0] ? condition() : std::nullopt;
        c && isPrefixSearch(*c))
        shown = FilterOperator::Like;
    QString symbol = operatorCaption(shown, m_nullTest);
    if (m_nullTest)
        symbol = m_op == FilterOperator::NotEqual ? QStringLiteral("!∅") : QStringLiteral("∅");
    else if (shown == FilterOperator::Like)
        symbol = QStringLiteral("~");
    else if (shown == FilterOperator::NotLike)
        symbol = QStringLiteral("!~");
    else if (shown == FilterOperator::Between)
        symbol = QStringLiteral("[]");
    else if (shown == FilterOperator::NotBetween)
        symbol = QStringLiteral("![]");
    m_opButton->setText(symbol);
    m_opButton->setToolTip(operatorCaption(shown, m_nullTest));
    for (int i = 0; i < 2; ++i) {
        // The second editor is whichever of text, date or time was built; a Boolean cell has none
        // and is skipped.
        QWidget *w = i == 0 ? editor()
                            : (m_text[1]        ? static_cast<QWidget *>(m_text[1])
                                    : m_date[1] ? static_cast<QWidget *>(m_date[1])
                                                : static_cast<QWidget *>(m_time[1]));
        if (!w)
            continue;
        w->setEnabled(!m_nullTest);
        if (i == 1)
            w->setVisible(range);
    }
}

// Changes shown by setCondition are not the user's and leave m_modified as it is.
void FilterCell::markModified()
{
    if (!m_showing)
        m_modified = true;
}

// A Boolean is empty at its blank first item and has no second value, and a date is empty when
// only spaces are typed. A time is never empty here. A text is empty only with no characters at
// all, so a lone space is a value.
bool FilterCell::valueEmpty(int which) const
{
    if (m_bool)
        return which != 0 || m_bool->currentIndex() <= 0;
    if (m_date[which])
        return m_date[which]->text().trimmed().isEmpty();
    if (m_time[which])
        return false; // midnight adds no condition by itself
    return !m_text[which] || m_text[which]->text().isEmpty();
}

// A Boolean gives true for "Evet" and false otherwise. A date gives its parsed day, or null with
// an error naming the text and today as an example, and a time is returned as set. A text column
// returns its text untrimmed. Other kinds parse a number through the field's fromText when there
// is a field, else as an integer, or as a double with the station's decimal separator replaced by
// '.': with ',' as separator, "3,5" reads 3.5.
QVariant FilterCell::readValue(int which, QString *error) const
{
    if (m_bool)
        return m_bool->currentIndex() == 1;
    if (m_date[which]) {
        const QDate day = typedDate(which);
        if (!day.isValid() && error)
            *error = QStringLiteral("'%1' bir tarih değil (örnek: %2).")
                         .arg(m_date[which]->text().trimmed(), shownDate(sys::Clock::today()));
        return day.isValid() ? QVariant(day) : QVariant();
    }
    if (m_time[which])
        return m_time[which]->time();
    const QString text = m_text[which]->text();
    if (m_column.kind == ColumnKind::Text)
        return text;
    // Numbers are read as the user types them (decimal separator of the format settings).
    QVariant v;
    if (m_field)
        v = m_field->fromText(text);
    else if (m_column.kind == ColumnKind::Integer) {
        bool ok = false;
        const qlonglong n = text.trimmed().toLongLong(&ok);
        if (ok)
            v = n;
    } else {
        bool ok = false;
        QString t = text.trimmed();
        t.replace(sys::FormatSettings::current().decimalSeparator, u'.');
        const double x = t.toDouble(&ok);
        if (ok)
            v = x;
    }
    // "nan" and "inf" read as doubles but are no number to compare with.
    if (!v.isNull() && m_column.kind == ColumnKind::Float && !isFiniteNumber(v))
        v = QVariant();
    if (v.isNull() && error)
        *error = QStringLiteral("'%1' bir sayı değil.").arg(text);
    return v;
}

// No value typed (both ends for a range) means no condition and no error. A range with one end, or
// a value that does not read, means no condition, with the reason in error.
std::optional<FilterCondition> FilterCell::condition(QString *error) const
{
    FilterCondition c;
    c.column = m_column;
    c.op = m_op;
    if (m_nullTest) {
        // A null test keeps no value. setCondition recognises it again by a null value with Equal
        // or NotEqual, so other operators become Equal here.
        c.op = m_op == FilterOperator::NotEqual ? FilterOperator::NotEqual : FilterOperator::Equal;
        return c;
    }
    const bool range = isRangeOperator(m_op);
    if (valueEmpty(0) && (!range || valueEmpty(1)))
        return std::nullopt;
    if (range && (valueEmpty(0) || valueEmpty(1))) {
        if (error)
            *error = QStringLiteral("Aralığın iki ucunu da giriniz.");
        return std::nullopt;
    }
    QString why;
    c.value = readValue(0, &why);
    // The upper end is read only when the lower one read, so error names the first failure.
    if (range && why.isEmpty())
        c.value2 = readValue(1, &why);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return std::nullopt;
    }
    // A single midnight time is the time editor's empty state, but as a range end it is a real
    // bound.
    if (m_time[0] && !range && c.value.toTime() == QTime(0, 0))
        return std::nullopt;
    return c;
}

// A Boolean shows blank, "Evet" or "Hayır" for null, true and false, and a date-time value gives
// only its date or its time part. A non-text value goes through the field's textOf when there is a
// field; anything else is shown as its string.
void FilterCell::showValue(int which, const QVariant &value)
{
    if (m_bool) {
        if (which == 0)
            m_bool->setCurrentIndex(value.isNull() ? 0 : value.toBool() ? 1 : 2);
        return;
    }
    if (m_date[which]) {
        QDate d
            = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        m_date[which]->setText(d.isValid() ? shownDate(d) : QString());
        return;
    }
    if (m_time[which]) {
        QTime t
            = value.typeId() == QMetaType::QDateTime ? value.toDateTime().time() : value.toTime();
        m_time[which]->setTime(t.isValid() ? t : QTime(0, 0));
        return;
    }
    if (value.isNull()) {
        m_text[which]->clear();
        return;
    }
    if (m_field && m_column.kind != ColumnKind::Text)
        m_text[which]->setText(m_field->textOf(value));
    else
        m_text[which]->setText(value.toString());
}

// Shows a condition from the grid without counting as an edit: m_showing mutes markModified and
// the Boolean's auto-post, and m_modified is cleared at the end. A null value with Equal or
// NotEqual is shown as a null test, and no condition resets the cell to '=' with empty editors.
void FilterCell::setCondition(const std::optional<FilterCondition> &condition)
{
    m_showing = true;
    if (condition) {
        m_op = condition->op;
        m_nullTest = condition->value.isNull() && !isRangeOperator(condition->op)
            && (condition->op == FilterOperator::Equal
                || condition->op == FilterOperator::NotEqual);
        showValue(0, condition->value);
        if (m_text[1] || m_date[1] || m_time[1])
            showValue(1, condition->value2);
    } else {
        m_op = FilterOperator::Equal;
        m_nullTest = false;
        showValue(0, {});
        if (m_text[1] || m_date[1] || m_time[1])
            showValue(1, {});
    }
    m_modified = false;
    m_showing = false;
    updateOperatorButton();
}

// Fills the editors as if typed and leaves the cell modified without posting. A time reads
// "HH:mm", and an empty text gives midnight, the empty time. A Boolean text that matches no item
// selects the blank one.
void FilterCell::setText(const QString &text, const QString &text2)
{
    const QString texts[2] = { text, text2 };
    for (int i = 0; i < 2; ++i) {
        if (m_text[i])
            m_text[i]->setText(texts[i]);
        else if (m_date[i])
            m_date[i]->setText(texts[i]);
        else if (m_time[i])
            m_time[i]->setTime(texts[i].isEmpty()
                    ? QTime(0, 0)
                    : QTime::fromString(texts[i], QStringLiteral("HH:mm")));
        else if (m_bool && i == 0) {
            m_showing = true;
            m_bool->setCurrentIndex(
                m_bool->findText(texts[i]) < 0 ? 0 : m_bool->findText(texts[i]));
            m_showing = false;
        }
    }
    m_modified = true;
}

// Returns false and warns when the condition is refused; an empty cell is no error and is posted
// too. m_refusal keeps the refused message for eventFilter. m_refusing makes a post started while
// the warning is still being shown return false at once instead of warning again.
bool FilterCell::post()
{
    QString error;
    condition(&error);
    if (!error.isEmpty()) {
        if (m_refusing)
            return false;
        m_refusal = error;
        m_refusing = true;
        ui::showMessage(ui::MsgKind::Warning, error);
        m_refusing = false;
        return false;
    }
    m_refusal.clear();
    m_modified = false;
    emit posted();
    return true;
}

// Steps from the typed date, or from today when none reads; Down adds a day and Up takes one away.
void FilterCell::stepDate(int days)
{
    if (!m_date[0])
        return;
    const QDate typed = typedDate(0);
    const QDate from = typed.isValid() ? typed : sys::Clock::today();
    m_date[0]->setText(shownDate(from.addDays(days)));
    markModified();
}

bool FilterCell::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && m_modified) {
        // Leaving the cell applies what was typed, as Enter does; a popup of the cell does not.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Focus moving to another widget of this cell, such as from one end of a range to the
        // other, does not post.
        QWidget *next = QApplication::focusWidget();
        if (reason != Qt::PopupFocusReason && !(next && isAncestorOf(next))) {
            QString error;
            condition(&error);
            // A condition refused for the same reason before is not posted again, so leaving an
            // invalid cell repeats no warning; a new reason, or a valid condition, posts.
            if (error.isEmpty() || error != m_refusal)
                post();
        }
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    bool handled = false;
    // The owner sees each key first and may take it by setting handled.
    emit keyPressed(key, &handled);
    if (handled)
        return true;
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    // Only the first date editor steps, and each step is applied at once.
    if (watched == m_date[0] && plain && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
        stepDate(key->key() == Qt::Key_Down ? 1 : -1);
        post();
        return true;
    }
    if (plain && key->key() == Qt::Key_Delete) {
        // A time editor cannot be emptied by typing: Delete empties it, and a date's Delete
        // with nothing after the cursor does the same.
        for (int i = 0; i < 2; ++i) {
            // A date is emptied only with the cursor at the end or the whole text selected;
            // elsewhere Delete deletes a character as usual.
            if (watched == m_date[i]
                && (m_date[i]->cursorPosition() == m_date[i]->text().size()
                    || m_date[i]->selectedText() == m_date[i]->text())) {
                m_date[i]->clear();
                markModified();
                return true;
            }
            if (watched == m_time[i]) {
                m_time[i]->setTime(QTime(0, 0));
                markModified();
                return true;
            }
        }
    }
    // Enter and Escape are taken only when something was edited; otherwise they go on as usual.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_modified) {
        post();
        return true;
    }
    // Escape drops the edited state and emits reverted for the owner; the editors themselves are
    // not reset here.
    if (key->key() == Qt::Key_Escape && m_modified) {
        m_modified = false;
        emit reverted();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace grid
