#include <QtTest>

class Tstfakemanager : public QObject
{
    Q_OBJECT
};

QTEST_GUILESS_MAIN(Tstfakemanager)
#include "tst_fakemanager.moc"
