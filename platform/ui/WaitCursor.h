#pragma once
// Shows the wait cursor for the guard's lifetime, so an exception cannot leave it spinning.
// Guards nest; the cursor returns when the last one ends.

namespace ui {

class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

    // Ends the wait before the guard's scope does (once).
    void release();

private:
    bool m_active = true;
};

} // namespace ui
