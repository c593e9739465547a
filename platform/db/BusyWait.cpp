/*
 * Builds each lock wait with the application's installed factory, and falls back to a wait that
 * never asks to stop when no factory is installed or the factory returns null.
 */
#include "platform/db/BusyWait.h"

namespace db {

namespace {

class SleepOnly : public BusyWait
{
public:
    // Never asks to stop, so the wait runs until its limit.
    bool poll() override { return true; }
};

BusyWaitFactory &factory()
{
    static BusyWaitFactory installed;
    return installed;
}

} // namespace

void setBusyWaitFactory(BusyWaitFactory f)
{
    factory() = std::move(f);
}

std::unique_ptr<BusyWait> makeBusyWait(const QString &text)
{
    if (factory())
        if (auto wait = factory()(text))
            return wait;
    return std::make_unique<SleepOnly>();
}

} // namespace db
