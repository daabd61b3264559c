// libFuzzer target: see FuzzConditionsFile in FuzzEntryPoints.h.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzEntryPoints.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    talvane::fuzz::FuzzConditionsFile(data, size);
    return 0;
}
