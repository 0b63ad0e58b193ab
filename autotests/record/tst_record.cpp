#include <QtTest>
class TestRecord : public QObject
{
    Q_OBJECT
};
QTEST_GUILESS_MAIN(TestRecord)
#include "tst_record.moc"
