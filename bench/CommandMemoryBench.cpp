// Peak memory of the commands that read a whole experiment file (export, measure, report) on
// 1,000 records of 156 ms, each run in a process of its own: the counter peak_MB is that
// process's largest resident size.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "core/datafile/DataFile.h"

namespace talvane::bench {
namespace {

constexpr int kRecords = 1000;
constexpr int kSamples = 15616;  // 156.16 ms at 10 us

// A private folder (mode 0700) in the temporary folder for the benchmark's files, removed at
// exit: a fixed name there could be another user's link.
const std::string& BenchFolder() {
    static const std::string folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "talvane-command-memory-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(BenchFolder(), error);
        });
        return pattern;
    }();
    return folder;
}

// An experiment file of kRecords records: a resting trace with noise and an end-plate
// potential after the stimulus, as the program writes them.
const std::string& ExperimentFile() {
    static const std::string path = [] {
        const std::string file = BenchFolder() + "/experiment.qel";
        const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        TFileHeader header;
        header.FileName = file;
        header.FileHandle = fd;
        header.Version = 7.0f;
        header.NumChannels = 1;
        header.NumSamples = kSamples;
        header.NumRecords = kRecords;
        header.SampleInterval = 1e-5f;
        header.VoltageRange = 0.15f;
        ChannelTable channels;
        channels[0].ChannelUnits = "mV";
        channels[0].ChannelName = "Vm";
        channels[0].VoltsPerUnit = 0.001f;
        channels[0].Gain = 1.0f;
        SaveFileHeader(header, std::span<const TChannel>(channels.data(), 1), '.');
        std::vector<int16_t> samples(kSamples);
        unsigned noise = 12345;
        for (int n = 1; n <= kRecords; ++n) {
            for (int i = 0; i < kSamples; ++i) {
                noise = noise * 1103515245u + 12345u;
                const double t = (i - 512) * 0.01;  // ms after the stimulus
                const double epp = t > 0 ? 0.5 * (n % 3) * std::exp(-t / 2.0) : 0.0;
                const double mv = -80.0 + epp + ((noise >> 16) % 100) * 0.002;
                samples[i] = static_cast<int16_t>(std::lround(mv / 150.0 * 2048.0));
            }
            TRecordHeader record;
            record.Status = "ACCEPTED";
            record.RecType = "TEST";
            record.Number = static_cast<float>(n);
            record.SampleInterval = 1e-5f;
            record.ChannelVoltageRange = {0.15f, 0.15f};
            SaveRecord(header, record, n, samples);
        }
        close(fd);
        return file;
    }();
    return path;
}

// Runs talvane-cli with `args` in a child process; its peak resident size, MB.
double PeakMegabytes(std::vector<std::string> args) {
    const pid_t child = fork();
    if (child == 0) {
        std::ostringstream out, err;
#ifdef TALVANE_BENCH_REPORT
        const int code = cli::RunCli(args, out, err, cli::LinkedCommands());
#else
        const int code = cli::RunCli(args, out, err);
#endif
        _exit(code);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void Command(benchmark::State& state, std::vector<std::string> args) {
    const std::string file = ExperimentFile();
    args.insert(args.begin() + 1, file);
    const std::string out = BenchFolder() + "/out";
    args.insert(args.end(), {"--out", out});
    double peak = 0;
    for (auto _ : state) {
        peak = PeakMegabytes(args);
        if (peak < 0) {
            state.SkipWithError("the command failed");
            break;
        }
    }
    std::filesystem::remove(out);
    state.counters["peak_MB"] = peak;
}

BENCHMARK_CAPTURE(Command, export, std::vector<std::string>{"export"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Command, measure, std::vector<std::string>{"measure"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
#ifdef TALVANE_BENCH_REPORT
BENCHMARK_CAPTURE(Command, report, std::vector<std::string>{"report"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
#endif

}  // namespace
}  // namespace talvane::bench

BENCHMARK_MAIN();
