#include "benchmain.h"

#include <Vorlix/Predicate>

#include <array>

// parse: reading the five example texts of the predicate language, against building the
// same five predicates in code. parseConjunction: reading a conjunction of 1 000 property
// checks, against building the same terms into it with &=. build: an n-term conjunction made with
// &=, whose cost must grow linearly with n. buildRightNested and buildLeftNested: the same
// conjunction made with &, each new term in front (a & (b & ...)) or behind ((a & b) & ...);
// measured against build, they must stay within a small factor of it at every n.

namespace
{
using Vorlix::DeviceInterface;
using Vorlix::Predicate;

const std::array<QString, 5> &exampleTexts()
{
    static const std::array<QString, 5> texts = {
        QStringLiteral("IS StorageVolume"),
        QStringLiteral("StorageVolume.usage == 'FileSystem'"),
        QStringLiteral("[ IS StorageDrive AND StorageDrive.removable == true ]"),
        QStringLiteral("[ [ IS Camera OR IS PortableMediaPlayer ] AND Block.major == 8 ]"),
        QStringLiteral("OpticalDrive.supportedMedia & 'Dvd|Cdr'"),
    };
    return texts;
}

std::array<Predicate, 5> exampleObjects()
{
    return {
        Predicate(DeviceInterface::StorageVolume),
        Predicate(
            DeviceInterface::StorageVolume, QStringLiteral("usage"), QStringLiteral("FileSystem")),
        Predicate(DeviceInterface::StorageDrive)
            & Predicate(DeviceInterface::StorageDrive, QStringLiteral("removable"), true),
        (Predicate(DeviceInterface::Camera) | Predicate(DeviceInterface::PortableMediaPlayer))
            & Predicate(DeviceInterface::Block, QStringLiteral("major"), 8),
        Predicate(DeviceInterface::OpticalDrive, QStringLiteral("supportedMedia"),
            QStringLiteral("Dvd|Cdr"), Predicate::Mask),
    };
}

void parse(benchmark::State &state)
{
    const auto &texts = exampleTexts();
    for (auto _ : state) {
        for (const QString &text : texts) {
            Predicate predicate = Predicate::fromString(text);
            benchmark::DoNotOptimize(predicate);
        }
    }
    // Both sides must make the same predicates.
    const std::array<Predicate, 5> objects = exampleObjects();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (Predicate::fromString(texts[i]).toString() != objects[i].toString()) {
            state.SkipWithError("a text does not read as the predicate built in code");
        }
    }
}

void parseBaseline(benchmark::State &state)
{
    for (auto _ : state) {
        std::array<Predicate, 5> objects = exampleObjects();
        benchmark::DoNotOptimize(objects);
    }
}

// The terms of the long conjunction; distinct values, so no two terms read alike.
constexpr int conjunctionTerms = 1000;

Predicate conjunctionTerm(int i)
{
    return Predicate(DeviceInterface::Block, QStringLiteral("major"), i);
}

Predicate builtConjunction()
{
    Predicate conjunction = conjunctionTerm(0);
    for (int i = 1; i < conjunctionTerms; ++i) {
        conjunction &= conjunctionTerm(i);
    }
    return conjunction;
}

void parseConjunction(benchmark::State &state)
{
    // "[[Block.major == 0 AND Block.major == 1] AND ...]", the text form of what &= builds.
    const Predicate built = builtConjunction();
    const QString text = built.toString();
    for (auto _ : state) {
        Predicate predicate = Predicate::fromString(text);
        benchmark::DoNotOptimize(predicate);
    }
    if (Predicate::fromString(text).toString() != text) {
        state.SkipWithError("the text does not read as the predicate built in code");
    }
}

void parseConjunctionBaseline(benchmark::State &state)
{
    for (auto _ : state) {
        Predicate predicate = builtConjunction();
        benchmark::DoNotOptimize(predicate);
    }
}

// An n-term conjunction, each term added by @p add(conjunction, term); destroyed unmeasured.
template<typename Add>
void buildWith(benchmark::State &state, Add add)
{
    const int terms = int(state.range(0));
    const Predicate term(DeviceInterface::Block, QStringLiteral("major"), 8);
    for (auto _ : state) {
        const auto start = VorlixBench::Clock::now();
        Predicate conjunction = term;
        for (int i = 1; i < terms; ++i) {
            add(conjunction, term);
        }
        state.SetIterationTime(VorlixBench::secondsSince(start));
    }
}

void build(benchmark::State &state)
{
    buildWith(state, [](Predicate &conjunction, const Predicate &term) { conjunction &= term; });
}

void buildRightNested(benchmark::State &state)
{
    buildWith(state, [](Predicate &conjunction, const Predicate &term) {
        conjunction = Predicate(term) & std::move(conjunction);
    });
}

void buildLeftNested(benchmark::State &state)
{
    buildWith(state, [](Predicate &conjunction, const Predicate &term) {
        conjunction = std::move(conjunction) & term;
    });
}
}

BENCHMARK(parse)->Unit(benchmark::kMicrosecond);
BENCHMARK(parseBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(parseConjunction)->Unit(benchmark::kMicrosecond);
BENCHMARK(parseConjunctionBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(build)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(100000)
    ->Arg(200000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(buildRightNested)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(buildLeftNested)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return VorlixBench::runBenchmarks(argc, argv);
}
