// Reads the JSON files of the benchmark programs and prints the summary table: each case,
// its ratio to its baseline, and its growth from N to 10·N. Also writes the data and the
// gnuplot script of the scaling plot.
//
//   vorlix_bench_report --machine LINE --out DIR file.json...

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTextStream>

#include <cmath>
#include <optional>

namespace
{
// Linear: at most this factor from N to 10·N (a fifth above proportional), or, where the
// baseline itself grows faster on the same data (caches overflow at 100 000 devices), at
// most a quarter above the baseline's growth.
constexpr double linearLimit = 12.0;
constexpr double baselineSlack = 1.25;

// NaN seconds mark a sample that has not been filled yet; readResults tests for them before it
// stores a single run.
struct Sample
{
    double seconds = NAN;
    QMap<QString, double> counters;
    QString error;
};

// case name -> size -> sample
using Results = QMap<QString, QMap<qint64, Sample>>;

// Any unit other than ns, us and ms leaves the number as it is, taken as seconds; 250 us becomes
// 0.00025.
double toSeconds(double value, const QString &unit)
{
    if (unit == QLatin1String("ns")) {
        return value * 1e-9;
    }
    if (unit == QLatin1String("us")) {
        return value * 1e-6;
    }
    if (unit == QLatin1String("ms")) {
        return value * 1e-3;
    }
    return value;
}

// Adds the entries of one file to those already in results. False means that the file could not be
// opened; content without a "benchmarks" array adds nothing.
bool readResults(const QString &path, Results &results)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QJsonArray entries = QJsonDocument::fromJson(file.readAll())
                                   .object()
                                   .value(QLatin1String("benchmarks"))
                                   .toArray();
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        // With repetitions only the median counts; single runs are taken as they are.
        const QString aggregate = entry.value(QLatin1String("aggregate_name")).toString();
        if (!aggregate.isEmpty() && aggregate != QLatin1String("median")) {
            continue;
        }
        // A median entry's own name ends in "_median", so "load/1000_median" would give no number
        // after the slash, while its run name "load/1000" does.
        QString name = entry.value(QLatin1String("run_name")).toString();
        if (name.isEmpty()) {
            name = entry.value(QLatin1String("name")).toString();
        }
        // "load/10000" becomes the case "load" at size 10000. A name without a number after the
        // first slash, such as "parse", gets size 0, the key that singleRatioRow looks up.
        const QStringList parts = name.split(QLatin1Char('/'));
        bool numeric = false;
        const qint64 size = parts.value(1).toLongLong(&numeric);
        Sample sample;
        sample.seconds = toSeconds(entry.value(QLatin1String("real_time")).toDouble(),
            entry.value(QLatin1String("time_unit")).toString());
        // User counters stand beside the fixed fields of an entry, so they are picked out by the
        // end of their name. A counter with another ending is not kept.
        for (auto it = entry.constBegin(); it != entry.constEnd(); ++it) {
            if (it.key().endsWith(QLatin1String("_per_device"))
                || it.key().endsWith(QLatin1String("_per_minute"))
                || it.key().endsWith(QLatin1String("_ms"))) {
                sample.counters.insert(it.key(), it.value().toDouble());
            }
        }
        if (entry.value(QLatin1String("error_occurred")).toBool()) {
            sample.error = entry.value(QLatin1String("error_message")).toString();
        }
        // The lookup creates a missing slot with NaN seconds. A median replaces whatever is there;
        // a single run fills only an empty slot, so the first one stays until a median comes.
        Sample &slot = results[parts.first()][numeric ? size : 0];
        if (!aggregate.isEmpty() || std::isnan(slot.seconds)) {
            slot = sample;
        }
    }
    return true;
}

// Gives nothing for an unknown case or size, a failed run, a missing counter, or a number that is
// not above zero. So quotient() can divide by the result without a check of its own.
std::optional<double> value(
    const Results &results, const QString &name, qint64 size, const QString &counter = QString())
{
    const auto it = results.constFind(name);
    if (it == results.constEnd() || !it->contains(size)) {
        return std::nullopt;
    }
    const Sample &sample = it->value(size);
    if (!sample.error.isEmpty()) {
        return std::nullopt;
    }
    const double v = counter.isEmpty() ? sample.seconds : sample.counters.value(counter, NAN);
    if (std::isnan(v) || v <= 0) {
        return std::nullopt;
    }
    return v;
}

std::optional<double> quotient(std::optional<double> a, std::optional<double> b)
{
    if (!a || !b) {
        return std::nullopt;
    }
    return *a / *b;
}

QString cell(std::optional<double> v, int precision = 2)
{
    return v ? QString::number(*v, 'f', precision) : QStringLiteral("-");
}

// A list may be shorter than its columns or empty: value(i) then gives an absent number, which
// cell() prints as a dash.
struct Row
{
    QString name;
    QString goal;
    QList<std::optional<double>> measured; // at each size
    QList<std::optional<double>> growth; // from each size to ten times it
    QList<std::optional<double>> baselineGrowth;
    QString result;
};

// Sizes of the mixed machines, of the volume machines and of the conjunctions.
const QList<qint64> deviceSizes = { 1000, 10000, 100000 };
const QList<qint64> volumeSizes = { 100, 1000, 10000 };
const QList<qint64> termSizes = { 1000, 10000, 100000 };

// Each entry is the value at one size divided by the value at the size before: 0.002 s at 1000 and
// 0.021 s at 10000 give 10.5. The sizes must rise in steps of ten, or linearLimit would not fit
// the result.
QList<std::optional<double>> growthOf(const Results &r, const QString &name,
    const QList<qint64> &sizes, const QString &counter = QString())
{
    QList<std::optional<double>> out;
    for (int i = 0; i + 1 < sizes.size(); ++i) {
        out.append(
            quotient(value(r, name, sizes[i + 1], counter), value(r, name, sizes[i], counter)));
    }
    return out;
}

// Absent values are passed over, so one value within the limit is enough for "met", and "not run"
// means that none was present. A value equal to the limit still meets it.
QString judge(const QList<std::optional<double>> &values, double limit)
{
    bool any = false;
    for (const auto &v : values) {
        if (v) {
            any = true;
            if (*v > limit) {
                return QStringLiteral("missed");
            }
        }
    }
    return any ? QStringLiteral("met") : QStringLiteral("not run");
}

// Each step gets its own limit. If the baseline grew 11 times, 1.25 * 11 = 13.75 replaces 12 and a
// growth of 13 is met; if it grew 9 times, 11.25 is below 12 and 12 stays. Without a baseline
// value the limit is 12.
QString judgeGrowth(
    const QList<std::optional<double>> &growth, const QList<std::optional<double>> &baselineGrowth)
{
    bool any = false;
    for (int i = 0; i < growth.size(); ++i) {
        if (!growth[i]) {
            continue;
        }
        any = true;
        double limit = linearLimit;
        if (const auto base = baselineGrowth.value(i)) {
            limit = std::max(limit, baselineSlack * *base);
        }
        if (*growth[i] > limit) {
            return QStringLiteral("missed");
        }
    }
    return any ? QStringLiteral("met") : QStringLiteral("not run");
}

// The worse verdict wins, so a case over its ratio limit is missed even when its growth was not
// measured.
QString both(const QString &a, const QString &b)
{
    if (a == QLatin1String("missed") || b == QLatin1String("missed")) {
        return QStringLiteral("missed");
    }
    if (a == QLatin1String("not run") || b == QLatin1String("not run")) {
        return QStringLiteral("not run");
    }
    return QStringLiteral("met");
}

// A case measured at one size only: its ratio to the baseline, no growth.
Row singleRatioRow(const Results &r, const QString &title, const QString &name,
    const QString &baseline, double limit)
{
    Row row;
    row.name = title;
    row.goal = QStringLiteral("<= %1x").arg(limit);
    // The one ratio takes the middle of three places and so prints under 10k, although it was read
    // at size 0.
    row.measured
        = { std::nullopt, quotient(value(r, name, 0), value(r, baseline, 0)), std::nullopt };
    row.growth = { std::nullopt, std::nullopt };
    row.result = judge(row.measured, limit);
    return row;
}

// With a counter, that counter is compared instead of the time. With largestOnly, the ratios at
// the smaller sizes are still printed but do not count for the verdict.
Row ratioRow(const Results &r, const QString &title, const QString &name, const QString &baseline,
    double limit, bool linear, const QString &counter = QString(), bool largestOnly = false)
{
    Row row;
    row.name = title;
    row.goal
        = QStringLiteral("<= %1x").arg(limit) + (linear ? QStringLiteral(", linear") : QString());
    for (qint64 n : deviceSizes) {
        row.measured.append(quotient(value(r, name, n, counter), value(r, baseline, n, counter)));
    }

    row.growth = growthOf(r, name, deviceSizes, counter);
    row.baselineGrowth = growthOf(r, baseline, deviceSizes, counter);
    if (!counter.isEmpty()) {
        // The counter is per device; the growth is of the whole.
        for (auto *growth : { &row.growth, &row.baselineGrowth }) {
            // With 800 bytes per device at 1000 and 840 at 10000 the quotient is 1.05; ten times
            // as many devices make the total grow 10.5 times.
            for (auto &g : *growth) {
                if (g) {
                    *g *= 10;
                }
            }
        }
    }
    // mid() leaves a list of one, the ratio at 100000. If that is absent the verdict is "not run",
    // whatever the smaller sizes gave.
    const QString ratioVerdict
        = judge(largestOnly ? row.measured.mid(row.measured.size() - 1) : row.measured, limit);
    row.result
        = linear ? both(ratioVerdict, judgeGrowth(row.growth, row.baselineGrowth)) : ratioVerdict;
    if (largestOnly) {
        row.goal = QStringLiteral("<= %1x at N=100000").arg(limit);
    }
    return row;
}

// The order of the calls is the order of the rows in both tables. A name must match the part
// before the slash in the benchmark's name; an unknown one gives no error, just dashes and "not
// run".
QList<Row> buildRows(const Results &r)
{
    QList<Row> rows;
    rows.append(ratioRow(r, QStringLiteral("load"), QStringLiteral("load"),
        QStringLiteral("loadBaseline"), 1.5, true));
    rows.append(ratioRow(r, QStringLiteral("type query (listFromType)"),
        QStringLiteral("typeQuery"), QStringLiteral("typeQueryBaseline"), 3, true));
    rows.append(ratioRow(r, QStringLiteral("type query (IS Battery)"),
        QStringLiteral("typeQueryText"), QStringLiteral("typeQueryBaseline"), 3, true));
    rows.append(ratioRow(r, QStringLiteral("property query"), QStringLiteral("propertyQuery"),
        QStringLiteral("propertyQueryBaseline"), 3, false));

    rows.append(singleRatioRow(
        r, QStringLiteral("parse"), QStringLiteral("parse"), QStringLiteral("parseBaseline"), 5));
    rows.append(singleRatioRow(r, QStringLiteral("parse (1 000-term conjunction)"),
        QStringLiteral("parseConjunction"), QStringLiteral("parseConjunctionBaseline"), 3));

    // Build is compared with itself at twice the size, so it needs runs at 2000, 20000 and 200000
    // terms as well. Proportional time gives 2, quadratic time would give 4.
    Row build;
    build.name = QStringLiteral("build (t(2n)/t(n))");
    build.goal = QStringLiteral("<= 2.2");
    for (qint64 n : termSizes) {
        build.measured.append(quotient(
            value(r, QStringLiteral("build"), 2 * n), value(r, QStringLiteral("build"), n)));
    }
    // Shown but not judged: the verdict rests on the doubling ratios alone.
    build.growth = growthOf(r, QStringLiteral("build"), termSizes);
    build.result = judge(build.measured, 2.2);
    rows.append(build);
    // The same conjunction made with & and moved operands, against &= (the term sizes are
    // the device sizes).
    rows.append(ratioRow(r, QStringLiteral("build a & (b & ...)"),
        QStringLiteral("buildRightNested"), QStringLiteral("build"), 3, true));
    rows.append(ratioRow(r, QStringLiteral("build (a & b) & ..."),
        QStringLiteral("buildLeftNested"), QStringLiteral("build"), 3, true));

    rows.append(singleRatioRow(
        r, QStringLiteral("relay"), QStringLiteral("relay"), QStringLiteral("relayBaseline"), 4));

    Row path;
    path.name = QStringLiteral("path (V volumes)");
    path.goal = QStringLiteral("linear in V");
    // No ratios are given, so these columns print as dashes and the verdict comes from the growth
    // alone.
    path.measured = { std::nullopt, std::nullopt, std::nullopt };
    path.growth = growthOf(r, QStringLiteral("pathQuery"), volumeSizes);
    path.baselineGrowth = growthOf(r, QStringLiteral("pathQueryBaseline"), volumeSizes);
    path.result = judgeGrowth(path.growth, path.baselineGrowth);
    rows.append(path);

    // readResults keeps this counter because of its "_per_device" ending. Linear is off, so the
    // growth is printed without being judged.
    rows.append(ratioRow(r, QStringLiteral("memory"), QStringLiteral("memory"),
        QStringLiteral("memoryBaseline"), 2, false, QStringLiteral("bytes_per_device"), true));

    return rows;
}

QString pad(const QString &text, int width)
{
    return text.leftJustified(width);
}

void printTable(QTextStream &out, const QString &machine, const QList<Row> &rows)
{
    out << "Vorlix benchmarks on: " << machine << "\n";
    out << "ratio = time (memory: resident bytes) of the case / of its baseline, at N = 1k, 10k, "
           "100k\n"
        << "growth = time at 10*N / time at N, for N = 1k and 10k (path: V = 100 and 1000)\n"
        << "build: the ratio columns hold t(2n)/t(n) for n = 1k, 10k, 100k terms\n"
        << "linear = growth at most " << linearLimit << ", or at most " << baselineSlack
        << " times the growth of the baseline on the same data\n\n";
    // One width per header entry, in the same order. The loops below take the ratios from index 2
    // and the growth from index 5, so a column added before them shifts both.
    const int w[] = { 28, 22, 8, 8, 8, 9, 9, 8 };
    const QStringList header = { QStringLiteral("case"), QStringLiteral("goal"),
        QStringLiteral("1k"), QStringLiteral("10k"), QStringLiteral("100k"),
        QStringLiteral("x10 (1)"), QStringLiteral("x10 (2)"), QStringLiteral("result") };
    for (int i = 0; i < header.size(); ++i) {
        out << pad(header[i], w[i]);
    }
    out << "\n" << QString(104, QLatin1Char('-')) << "\n";
    for (const Row &row : rows) {
        out << pad(row.name, w[0]) << pad(row.goal, w[1]);
        for (int i = 0; i < 3; ++i) {
            out << pad(cell(row.measured.value(i)), w[2 + i]);
        }
        for (int i = 0; i < 2; ++i) {
            out << pad(cell(row.growth.value(i), 1), w[5 + i]);
        }
        out << row.result << "\n";
    }
    out << "\nGrowth of the baselines on the same data (x10 (1), x10 (2)):";
    for (const Row &row : rows) {
        // The test for an empty list must come first, because first() needs at least one element.
        if (row.baselineGrowth.isEmpty() || !row.baselineGrowth.first()) {
            continue;
        }
        // Two less than the column width makes up for the indent, so the numbers start where the
        // goals do in the table.
        out << "\n  " << pad(row.name, w[0] - 2) << cell(row.baselineGrowth.value(0), 1) << "  "
            << cell(row.baselineGrowth.value(1), 1);
    }
    out << "\n";
}

void writeMarkdown(const QString &path, const QString &machine, const QList<Row> &rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        return;
    }
    QTextStream out(&file);
    out << "Machine: " << machine << "\n\n";
    out << "| case | goal | ratio N=1k | N=10k | N=100k | growth 1k→10k | 10k→100k "
           "| baseline growth | result |\n"
        << "|---|---|---|---|---|---|---|---|---|\n";
    for (const Row &row : rows) {
        out << "| " << row.name << " | " << row.goal;
        for (int i = 0; i < 3; ++i) {
            out << " | " << cell(row.measured.value(i));
        }
        for (int i = 0; i < 2; ++i) {
            out << " | " << cell(row.growth.value(i), 1);
        }
        out << " | ";
        if (!row.baselineGrowth.isEmpty() && row.baselineGrowth.first()) {
            out << cell(row.baselineGrowth.value(0), 1) << ", "
                << cell(row.baselineGrowth.value(1), 1);
        } else {
            out << "-";
        }
        out << " | " << row.result << " |\n";
    }
}

// One data block per series: size, seconds per operation.
void writePlot(const QString &dir, const QString &machine, const Results &r)
{
    struct Series
    {
        const char *name;
        const char *title;
        const char *style;
    };
    // A case and its baseline share the line type (lt) and differ in the dash type (dt): 1 for the
    // case, 2 for the baseline.
    const Series series[] = {
        { "load", "load", "lt 1 dt 1" },
        { "loadBaseline", "load baseline (DOM parse)", "lt 1 dt 2" },
        { "typeQuery", "type query", "lt 2 dt 1" },
        { "typeQueryText", "type query (IS Battery)", "lt 3 dt 1" },
        { "typeQueryBaseline", "type query baseline", "lt 2 dt 2" },
        { "propertyQuery", "property query", "lt 4 dt 1" },
        { "propertyQueryBaseline", "property query baseline", "lt 4 dt 2" },
        { "pathQuery", "path (N = volumes)", "lt 5 dt 1" },
        { "pathQueryBaseline", "path reference loop", "lt 5 dt 2" },
        { "build", "build (N = terms)", "lt 6 dt 1" },
    };
    QFile data(dir + QStringLiteral("/scaling.dat"));
    QFile script(dir + QStringLiteral("/scaling.gp"));
    if (!data.open(QIODevice::WriteOnly | QIODevice::Text)
        || !script.open(QIODevice::WriteOnly | QIODevice::Text)) {
        return;
    }
    QTextStream d(&data);
    QTextStream s(&script);
    // The directory is written as it was given, so a relative one is resolved from where gnuplot
    // is started. A double quote in the machine line would end the title string, hence the single
    // quote in its place.
    s << "set terminal svg size 900,600 dynamic font 'sans,11'\n"
      << "set output '" << dir << "/scaling.svg'\n"
      << "set title \"Vorlix: time per operation against machine size (log-log)\\n{/*0.8 "
      << QString(machine).replace(QLatin1Char('"'), QLatin1Char('\'')) << "}\"\n"
      << "set logscale xy\nset xlabel 'N (devices; volumes for path; terms for build)'\n"
      << "set ylabel 'seconds per operation'\nset key outside right top\nset grid\n"
      << "set format y '10^{%L}'\nset xrange [50:300000]\n"
      << "plot ";
    int index = 0;
    bool first = true;
    for (const Series &one : series) {
        const auto sizes = r.value(QLatin1String(one.name));
        bool any = false;
        // The map runs through the sizes in ascending order, and linespoints joins the points in
        // the order of the file.
        for (auto it = sizes.constBegin(); it != sizes.constEnd(); ++it) {
            // Size 0 stands for a name without a number and has no place on a logarithmic axis.
            if (it.key() > 0 && it->error.isEmpty() && !std::isnan(it->seconds)) {
                d << it.key() << " " << it->seconds << "\n";
                any = true;
            }
        }
        if (!any) {
            continue;
        }
        // Two blank lines end a data block for gnuplot. The index counts just the blocks written:
        // if loadBaseline has no points, typeQuery gets index 1, not 2.
        d << "\n\n";
        s << (first ? "" : ", \\\n     ") << "'" << dir << "/scaling.dat' index " << index
          << " with linespoints " << one.style << " lw 2 title '" << one.title << "'";
        first = false;
        ++index;
    }
    // A straight line of slope one on these axes, through 1e-5 s at N = 1000 and 1e-3 s at 100000.
    // A curve that rises more steeply grows faster than N.
    s << ", \\\n     1e-8*x with lines lt 0 lw 1 title 'proportional to N'\n";
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption(
        { QStringLiteral("machine"), QStringLiteral("The machine line."), QStringLiteral("line") });
    parser.addOption({ QStringLiteral("out"), QStringLiteral("Directory for table and plot data."),
        QStringLiteral("dir") });
    parser.addPositionalArgument(QStringLiteral("json"), QStringLiteral("Benchmark results."));
    parser.process(app);

    Results results;
    // All files go into one set of results, so a case and its baseline may come from different
    // files. The first one that cannot be opened ends the run before any table is printed.
    for (const QString &path : parser.positionalArguments()) {
        if (!readResults(path, results)) {
            QTextStream(stderr) << "cannot read " << path << "\n";
            return 1;
        }
    }
    const QString machine = parser.value(QStringLiteral("machine"));
    const QList<Row> rows = buildRows(results);
    QTextStream out(stdout);
    printTable(out, machine, rows);
    out.flush();
    const QString dir = parser.value(QStringLiteral("out"));
    if (!dir.isEmpty()) {
        // Must come before the two writers, since QFile does not create missing directories.
        QDir().mkpath(dir);
        writeMarkdown(dir + QStringLiteral("/table.md"), machine, rows);
        writePlot(dir, machine, results);
    }
    return 0;
}
