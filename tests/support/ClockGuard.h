/*
 * Pins sys::Clock to a given moment from construction until destruction, and set moves it
 * mid-test; copying is deleted so one guard owns the clearing.
 */
#pragma once
// Fixes sys::Clock for a test's lifetime.

#include "platform/sys/Clock.h"

class ClockGuard
{
public:
    explicit ClockGuard(const QDateTime &moment) { sys::Clock::setFixed(moment); }
    ~ClockGuard() { sys::Clock::clearFixed(); }
    ClockGuard(const ClockGuard &) = delete;
    ClockGuard &operator=(const ClockGuard &) = delete;

    void set(const QDateTime &moment) { sys::Clock::setFixed(moment); }
};
