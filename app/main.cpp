#include "core/SDM.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    FSDM = new TFSDM;
    FSDM->DataModuleCreate();
    delete FSDM;
    return 0;
}
