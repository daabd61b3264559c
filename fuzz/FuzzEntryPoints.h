#pragma once

#include <cstddef>
#include <cstdint>

namespace talvane::fuzz {

// Entry points shared by the libFuzzer targets and the corpus replay test. Each takes the
// bytes of a data file, puts them in a private temporary file and runs one reader over it.
// They return normally for any input the program handles soundly; a broken contract is
// reported on the error stream and aborts the process, so that both the fuzzer and the test
// see it as a crash.

// LoadFileHeader with "." and with "," as the decimal separator, then LoadRecord for the
// records the header claims (the first kMaxRecordsRead, the last and the one after it).
void FuzzDataFile(const uint8_t* data, size_t size);

// talvane-cli "info FILE" and "export FILE", output kept in memory.
void FuzzInspect(const uint8_t* data, size_t size);

// "Load Experiment" of the file into a fresh experiment (a scripted prompter answering No,
// inputs and a view without a window), then one timer tick showing the loaded records and a
// read of each of them back from the work file.
void FuzzLoadExperiment(const uint8_t* data, size_t size);

// The bytes as the conditions file beside an experiment file of two nerve-evoked records
// (made once per process, as fuzz/make_corpus.py makes the valid seeds): the JSON reader and
// writer, ReadConditionsText against those records and against others, and Load Experiment of
// the file with the input beside it, whose conditions must be taken exactly when they match.
void FuzzConditionsFile(const uint8_t* data, size_t size);

// The bytes as an exercise file: ReadExerciseText, and for an exercise it takes, the file
// written again reads back the same and opening it in a fresh experiment puts concentrations
// the model can use into the bath; LoadExerciseFile and IsExerciseFile of the bytes in a file.
void FuzzExerciseFile(const uint8_t* data, size_t size);

// The talvane-cli run arguments (after "run --out FILE") of the experiment that
// FuzzConditionsFile reads conditions against; make_corpus.py uses the same.
inline constexpr const char* kConditionsSeedRun[] = {"--duration", "2.56",  "--sweeps", "2",
                                                     "--stimulus", "nerve", "--ion",    "Ca=0.5",
                                                     "--ion",      "Mg=5",  "--drug",   "tub=5e-7"};

// Records read per header by FuzzDataFile and FuzzLoadExperiment, besides the last one.
inline constexpr int kMaxRecordsRead = 64;

}  // namespace talvane::fuzz
