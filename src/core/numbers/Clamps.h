#pragma once

#include <initializer_list>

namespace talvane {

// Smallest and largest of a list. The starting values are those of the program's
// clamps: an empty list yields them.
inline int IntMin(std::initializer_list<int> values) {
    int result = 2147483647;
    for (int v : values)
        result = v < result ? v : result;
    return result;
}

inline int IntMax(std::initializer_list<int> values) {
    int result = -2147483647;
    for (int v : values)
        result = v > result ? v : result;
    return result;
}

inline float FloatMin(std::initializer_list<float> values) {
    float result = 1e38f;
    for (float v : values)
        result = v < result ? v : result;
    return result;
}

inline float FloatMax(std::initializer_list<float> values) {
    float result = -1e38f;
    for (float v : values)
        result = v > result ? v : result;
    return result;
}

}  // namespace talvane
