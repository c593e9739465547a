#pragma once
// The wait for another connection's lock as the application shows it. The data layer builds no
// window: the application installs a factory whose waits show the wait window and "Durdur";
// without one a wait only sleeps until its limit.

#include <QString>

#include <functional>
#include <memory>

namespace db {

class BusyWait
{
public:
    virtual ~BusyWait() = default;
    // Called between the sleeps of the wait; false once the user asked to stop waiting.
    virtual bool poll() = 0;
};

using BusyWaitFactory = std::function<std::unique_ptr<BusyWait>(const QString &text)>;

void setBusyWaitFactory(BusyWaitFactory factory);
std::unique_ptr<BusyWait> makeBusyWait(const QString &text);

} // namespace db
