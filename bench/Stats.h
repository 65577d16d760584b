// Median and spread of a set of samples, and the texts the benchmark rows print.
#pragma once
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// Sorts its own copy of the samples once, on construction, and keeps median, min and max for
// text() to print; without samples all three stay 0.
struct Summary {
    explicit Summary(std::vector<double> samples) {
        std::sort(samples.begin(), samples.end());
        const std::size_t n = samples.size();
        if (n == 0) return;
        // An even count takes the mean of the middle two: 1, 2, 4, 9 give (2 + 4) / 2 = 3.
        median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
        min = samples.front();
        max = samples.back();
    }
    double median = 0, min = 0, max = 0;

    // "median 12.3 (12.0 to 13.1)"
    std::string text(int decimals) const {
        char out[96];
        std::snprintf(out, sizeof out, "median %.*f (%.*f to %.*f)", decimals, median, decimals, min,
                      decimals, max);
        return out;
    }
};

inline std::string verdict(bool met) { return met ? ": met" : ": MISSED"; }

inline std::string ratio(double a, double b) {
    char out[32];
    // A b of zero or less gives 0.00 instead of a division.
    std::snprintf(out, sizeof out, "%.2f", b > 0 ? a / b : 0.0);
    return out;
}
