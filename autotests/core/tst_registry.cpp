#include <QtTest>

class Tstregistry : public QObject
{
    Q_OBJECT
};

QTEST_GUILESS_MAIN(Tstregistry)
#include "tst_registry.moc"
