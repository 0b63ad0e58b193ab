// Runs the record command on its own, as vorlixctl record would, for tests and trials.
#include "record.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return Vorlix::Record::run(app.arguments().mid(1), out, err);
}
