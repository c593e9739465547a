#pragma once
// TFFilitre ("Sorgu"), the legacy report window: runs one .RPR text design with its criteria rows
// and sends the result to one of the text-report outputs, Excel, the chart window or a FastReport
// design of the same name; its second page edits the design text.

#include "forms/FormMLU.h"

#include <QString>

class TFFilitre : public TFormML
{
    Q_OBJECT
public:
    explicit TFFilitre(QWidget *parent = nullptr);
    ~TFFilitre() override;

    QString RaporAdi; // the design's file name (a full path is reduced to the file name)
    QString EkSQL; // the criteria condition of the last run; read by the output dispatcher
};
