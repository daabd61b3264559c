// libFuzzer target: see FuzzExerciseFile in FuzzEntryPoints.h.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzEntryPoints.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    talvane::fuzz::FuzzExerciseFile(data, size);
    return 0;
}
