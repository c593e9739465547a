#pragma once
// An in-memory trace for timing work: each step records the time since the previous step, and a
// change of the active window gets a line of its own. Off until switched on.

#include <QList>
#include <QString>

struct TStepTraceLine
{
    QString text;
    int kind = 1; // 1 = step (SQL texts), 3 = active window changed
};

void StepTrace(const QString &text, int kind);
void StepTraceDefault(const QString &text);

void SetStepTraceOn(bool on);
bool StepTraceOn();
const QList<TStepTraceLine> &StepTraceLines();
// Forgets the lines, the window last seen and the start time (the next step starts anew).
void ClearStepTrace();
