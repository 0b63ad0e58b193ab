#ifndef VORLIX_TEST_REPLAY_H
#define VORLIX_TEST_REPLAY_H

#include "answers.h"

#include <QScopedPointer>
#include <QThread>

// The registry of each thread reads VORLIX_FAKEHW once; the live backend's monitors and
// timers want a QThread with its event dispatcher.
template<typename F>
void inThread(F body)
{
    QScopedPointer<QThread> thread(QThread::create(body));
    thread->start();
    thread->wait();
}

struct Replay
{
    Answers before;
    Answers after;
    QString file;
    QString again; // the record of the record
};

// Every generic property of the recorded machine survives as text, but for the keys that
// the fake backend reads from a device offering those interfaces.
QString lostGenericProperties(const Answers &before, const Answers &after);

// What a replay answers, given what the recorded live machine answered: the questions a
// machine file cannot express (the table in docs/vorlixctl.md) get the fake backend's answer.
QStringList replayable(const Answers &live);

/// Fails the current test when the replay in @p result does not answer as its live source.
void compareReplay(const Replay &result);

#endif
