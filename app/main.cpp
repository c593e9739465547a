#include "core/SDM.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    FSDM = new TFSDM;
    delete FSDM;
    return 0;
}
