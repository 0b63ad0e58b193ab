#include <QtTest>

class Tstfakedevice : public QObject
{
    Q_OBJECT
};

QTEST_GUILESS_MAIN(Tstfakedevice)
#include "tst_fakedevice.moc"
