#pragma once
// Helpers of the form tests: acting on the modal window a call opens, without waiting on it, and
// the names of a test's enumerations.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <utility>

// Runs `act` on the next modal window once the event loop runs (inside the exec() that follows).
// Every scheduled action runs once; a window that is not there fails the test through `act`.
inline void onModal(std::function<void(QWidget *)> act)
{
    QTimer::singleShot(0, qApp, [act] { act(QApplication::activeModalWidget()); });
}

template <class T> inline void onModalAs(std::function<void(T *)> act)
{
    onModal([act](QWidget *w) { act(qobject_cast<T *>(w)); });
}

// Puts an opener of FormLinks in place for a test and takes it away again.
template <class Fn> class LinkGuard
{
public:
    LinkGuard(Fn &slot, Fn fn)
        : m_slot(slot)
        , m_saved(slot)
    {
        m_slot = std::move(fn);
    }
    ~LinkGuard() { m_slot = m_saved; }

private:
    Fn &m_slot;
    Fn m_saved;
};

// The name of `value` from its enumeration's names in order; "?" for a value beyond them.
template <class E, std::size_t N> const char *nameIn(const char *const (&names)[N], E value)
{
    const auto at = std::size_t(value);
    return at < N ? names[at] : "?";
}
