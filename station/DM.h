#pragma once
// TFDM: the program's general data module. It holds no components and no code; the main block
// creates it after the main window.

#include <QObject>

class TFDM : public QObject
{
    Q_OBJECT
public:
    explicit TFDM(QObject *parent = nullptr);
    ~TFDM() override;
};

extern TFDM *FDM;
