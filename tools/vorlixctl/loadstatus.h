#ifndef VORLIXCTL_LOADSTATUS_H
#define VORLIXCTL_LOADSTATUS_H

#include <QString>

// How the machine file of this thread's fake backend loaded. The library is to report this
// itself; until it does, the file named by VORLIX_FAKEHW is read here once more.

namespace Vorlixctl
{
struct LoadStatus
{
    bool ok = true;
    QString path;
    QString message;
    qint64 line = 0;
    qint64 column = 0;
};

LoadStatus lastLoadStatus();
}

#endif
