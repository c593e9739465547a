#include "reporting/Filitre.h"

TFFilitre::TFFilitre(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FFilitre"));
    setWindowTitle(QStringLiteral("Sorgu"));
}

TFFilitre::~TFFilitre() = default;
