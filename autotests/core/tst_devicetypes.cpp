#include <QtTest>

class Tstdevicetypes : public QObject
{
    Q_OBJECT
};

QTEST_GUILESS_MAIN(Tstdevicetypes)
#include "tst_devicetypes.moc"
