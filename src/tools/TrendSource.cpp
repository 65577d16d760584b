/*
 * Turns what one poll returned into a sample in degrees, and a module's settings into its display
 * text. Readings that are absent stay nullopt.
 */
#include "tools/TrendSource.h"

#include "platform/Texts.h"

namespace tools {

namespace {
std::optional<double> Celsius(const client::Temperature& t) {
    if (!t) return std::nullopt;
    return *t / 10.0;
}
}  // namespace

std::string Describe(const TrendModule& module) {
    return texts::Arg(texts::Tr("tools::TrendSource", "%1 站地址 %2 (%3)"),
                      {module.port, std::to_string(module.station), client::Describe(module.line)});
}

TrendSample SampleOf(std::chrono::system_clock::time_point time, const TrendModule& from,
                     const std::optional<client::PerChannel<client::Temperature>>& channels,
                     const std::optional<client::Temperature>& module) {
    TrendSample sample{time, {}, from};
    // Without channels the whole read failed: all eight values stay missing, while the module's
    // own may still be filled in.
    if (channels)
        for (std::size_t i = 0; i < channels->size(); ++i) sample.celsius[i] = Celsius((*channels)[i]);
    if (module) sample.celsius[TrendCurves - 1] = Celsius(*module);
    return sample;
}

}  // namespace tools
