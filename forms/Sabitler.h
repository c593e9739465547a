#pragma once
// TFSabitler, the option values (OPTIONS of the set-up database) of one lookup list: the section
// is the list's "DATASET.FIELD", upper-cased.

#include "forms/StdDev.h"

class TFSabitler : public TFStdDev
{
    Q_OBJECT
public:
    explicit TFSabitler(QWidget *parent = nullptr);
    ~TFSabitler() override;

    // The section new and edited rows get (TFStdDev::ConstantsSection when the opener set none).
    QString Section;

private:
    void tDBGBeforePost();
};

// The constants list in selection mode: 99 when a row was chosen.
int ShowConstantsList(QWidget *opener, const QString &filter);
