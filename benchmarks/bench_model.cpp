#include "benchsupport.h"

#include <Vorlix/Device>
#include <Vorlix/DeviceModel>
#include <Vorlix/Predicate>
#include <Vorlix/private/backendaccess_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMap>

#include <algorithm>
#include <cstdio>

// The device model against its baselines, in interleaved rounds on the mixed machine:
//   vorlix_bench_model [--rounds N]   the median ratio of N rounds (5), lowest and highest
//
// build:  a new model with the predicate, until its row count is known, and its end, against
//         Device::listFromQuery() of the same predicate and the end of its list; every device
//         holds a handle, as in the query benchmarks.
// change: one property change of a listed volume until the model's dataChanged has been
//         delivered, at 10 000 devices against the same at 100; its row read first (watched),
//         or not (heard through the backend's announcement).

namespace
{
using VorlixBench::perCall;

struct Spread
{
    double median = 0, lowest = 0, highest = 0;
};

Spread spreadOf(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return { values.at(values.size() / 2), values.first(), values.last() };
}

QString cell(const Spread &s)
{
    return QStringLiteral("%1 (%2–%3)")
        .arg(s.median, 0, 'f', 2)
        .arg(s.lowest, 0, 'f', 2)
        .arg(s.highest, 0, 'f', 2);
}

const char *const predicates[] = {
    "IS StorageVolume",
    "[IS StorageVolume AND StorageVolume.usage == 'FileSystem']",
};

// One round of the build case in a fresh thread on @p machine: seconds per model, per query.
std::pair<double, double> buildRound(const QString &machine, const QString &text)
{
    std::pair<double, double> result;
    VorlixBench::useMachine(machine);
    VorlixBench::runInFreshThread([&] {
        const QList<Vorlix::Device> handles = Vorlix::Device::allDevices();
        const Vorlix::Predicate predicate = Vorlix::Predicate::fromString(text);
        // Each side once unmeasured: the interfaces the predicate reads are made then.
        (void)Vorlix::Device::listFromQuery(predicate);
        {
            Vorlix::DeviceModel model;
            model.setPredicate(predicate);
            if (model.rowCount() != Vorlix::Device::listFromQuery(predicate).size()) {
                qFatal("the model does not list what the query finds");
            }
        }
        result.first = perCall([&] {
            Vorlix::DeviceModel model;
            model.setPredicate(predicate);
            (void)model.rowCount();
        });
        result.second = perCall([&] { (void)Vorlix::Device::listFromQuery(predicate); });
        Q_UNUSED(handles)
    });
    return result;
}

// Seconds per property change that the model turns into dataChanged, in a fresh thread.
double changeRound(const QString &machine, const QString &text, bool tree, bool read)
{
    double seconds = 0;
    VorlixBench::useMachine(machine);
    VorlixBench::runInFreshThread([&] {
        const QList<Vorlix::Device> handles = Vorlix::Device::allDevices();
        Vorlix::DeviceModel model;
        model.setTree(tree);
        model.setPredicateText(text);
        const int row = model.rowCount() / 2;
        const QModelIndex index = model.index(row, 0);
        if (read) {
            (void)model.data(index); // watched from now on
        }
        const Vorlix::Device device = model.device(index);
        auto *fake = qobject_cast<Vorlix::Backends::Fake::FakeDevice *>(
            Vorlix::BackendAccess::backendDevice(device));
        if (!fake) {
            qFatal("no fake device behind the row");
        }
        int changes = 0;
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &model, [&] { ++changes; });
        bool flip = false;
        seconds = perCall([&] {
            flip = !flip;
            fake->setProperty(
                QStringLiteral("label"), flip ? QStringLiteral("a") : QStringLiteral("b"));
        });
        if (changes == 0) {
            qFatal("the model did not follow the change");
        }
        Q_UNUSED(handles)
    });
    return seconds;
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(
        QStringLiteral("default.debug=false\nqt.core.qobject.connect.warning=false"));
    int rounds = 5;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--rounds")) {
            rounds = std::max(1, args.at(i + 1).toInt());
        }
    }
    QMap<int, QString> machines;
    for (int devices : { 100, 1000, 10000 }) {
        machines.insert(devices,
            VorlixBench::writeMachineFile(QStringLiteral("model-%1.xml").arg(devices),
                VorlixBench::machineFile(VorlixBench::mixedDevices(devices))));
    }

    std::printf("| case | predicate | N | ratio, median (lowest–highest) of %d rounds |"
                " model, median |\n|---|---|---|---|---|\n",
        rounds);
    for (const char *text : predicates) {
        for (int devices : { 1000, 10000 }) {
            QList<double> ratios;
            QList<double> times;
            for (int i = 0; i < rounds; ++i) {
                const auto [model, query]
                    = buildRound(machines.value(devices), QLatin1String(text));
                ratios.append(model / query);
                times.append(model);
            }
            std::printf("| build / listFromQuery | `%s` | %d | %s | %.0f µs |\n", text, devices,
                qPrintable(cell(spreadOf(ratios))), spreadOf(times).median * 1e6);
            std::fflush(stdout);
        }
    }
    struct ChangeCase
    {
        const char *title;
        const char *predicate;
        bool tree;
        bool read = true;
    };
    const ChangeCase changes[] = {
        { "change, flat", "IS StorageVolume", false },
        { "change, flat", "[IS StorageVolume AND StorageVolume.usage == 'FileSystem']", false },
        { "change, tree", "", true },
        { "change, flat, row unread", "[IS StorageVolume AND StorageVolume.usage == 'FileSystem']",
            false, false },
    };
    for (const ChangeCase &change : changes) {
        QList<double> ratios;
        QList<double> large;
        for (int i = 0; i < rounds; ++i) {
            const double at10k = changeRound(
                machines.value(10000), QLatin1String(change.predicate), change.tree, change.read);
            const double at100 = changeRound(
                machines.value(100), QLatin1String(change.predicate), change.tree, change.read);
            ratios.append(at10k / at100);
            large.append(at10k);
        }
        std::printf("| %s: at 10 000 / at 100 | `%s` | 10000 | %s | %.2f µs |\n", change.title,
            change.predicate[0] ? change.predicate : "(all)", qPrintable(cell(spreadOf(ratios))),
            spreadOf(large).median * 1e6);
        std::fflush(stdout);
    }
    return 0;
}
