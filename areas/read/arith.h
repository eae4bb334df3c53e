// Numbers that stick at the ends of their range, and the average of the statistics.
#pragma once

#include <cstdint>

// Counters and sums stick at the ends of the 64-bit range instead of wrapping.
std::int64_t satadd(std::int64_t a, std::int64_t b);
std::int64_t satsub(std::int64_t a, std::int64_t b);
std::int64_t satmul(std::int64_t a, std::int64_t b);
// v1 / v2 truncated toward zero; 0 when v2 is 0.
std::int64_t avg(std::int64_t v1, std::int64_t v2);
