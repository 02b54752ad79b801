// The main function of every Google Benchmark program here. Google Benchmark's own main returns 0
// whatever happened, so a benchmark that stopped with an error (a mode that produced nothing, a
// check below its floor) or a filter that matched nothing would pass unseen in a script or a test.
// This one reports as Google Benchmark's main does and exits with 1 when any run reported an error
// or when no benchmark ran at all.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
/** The value of a "--name=value" option, or an empty text. */
std::string optionValue (int argc, char** argv, const char* name)
{
    const std::string prefix = std::string ("--") + name + "=";
    std::string value;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp (argv[i], prefix.c_str(), prefix.size()) == 0)
            value = argv[i] + prefix.size();
    return value;
}

bool isTrue (const std::string& text)
{
    return text == "true" || text == "1" || text == "yes" || text == "on";
}

/** The reporter Google Benchmark would choose from the same options. */
std::unique_ptr<benchmark::BenchmarkReporter> displayReporterFor (int argc, char** argv)
{
    const auto format = optionValue (argc, argv, "benchmark_format");
    if (format == "json")
        return std::make_unique<benchmark::JSONReporter>();
    if (format == "csv")
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        return std::make_unique<benchmark::CSVReporter>();
#pragma GCC diagnostic pop
    }
    const auto colour = optionValue (argc, argv, "benchmark_color");
    const bool useColour = colour.empty() || colour == "auto" ? isatty (STDOUT_FILENO) != 0 : isTrue (colour);
    const bool tabular = isTrue (optionValue (argc, argv, "benchmark_counters_tabular"));
    int options = benchmark::ConsoleReporter::OO_None;
    if (useColour)
        options |= benchmark::ConsoleReporter::OO_Color;
    if (tabular)
        options |= benchmark::ConsoleReporter::OO_Tabular;
    return std::make_unique<benchmark::ConsoleReporter> (static_cast<benchmark::ConsoleReporter::OutputOptions> (options));
}

/** Passes everything to the display reporter and remembers the runs that reported an error. */
class ErrorWatchingReporter : public benchmark::BenchmarkReporter
{
public:
    explicit ErrorWatchingReporter (std::unique_ptr<benchmark::BenchmarkReporter> displayIn) : display (std::move (displayIn)) {}

    bool ReportContext (const Context& context) override { return display->ReportContext (context); }

    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
            if (run.error_occurred)
                failed.push_back (run.benchmark_name() + ": " + run.error_message);
        display->ReportRuns (runs);
    }

    void Finalize() override { display->Finalize(); }

    std::vector<std::string> failed;

private:
    std::unique_ptr<benchmark::BenchmarkReporter> display;
};
} // namespace

int main (int argc, char** argv)
{
    auto display = displayReporterFor (argc, argv);
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    ErrorWatchingReporter reporter (std::move (display));
    const auto ran = benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();

    if (ran == 0)
    {
        std::fprintf (stderr, "No benchmark ran.\n");
        return 1;
    }
    if (! reporter.failed.empty())
    {
        std::fprintf (stderr, "%zu benchmark run(s) failed:\n", reporter.failed.size());
        for (const auto& line : reporter.failed)
            std::fprintf (stderr, "  %s\n", line.c_str());
        return 1;
    }
    return 0;
}
