/*
 * Registers the metric families once and then keeps the series of each module and each line in
 * them. PlantMetrics holds references to families the registry owns; StationMetrics and
 * LineMetrics add their labelled series to these and update them directly. A poll ends in either
 * read or failed, and both count it, while down marks a module that was not polled. Sensor series
 * come and go with the readings, but the counters, `up` and the last good time are created with
 * the StationMetrics. The registry must outlive the PlantMetrics users, and the PlantMetrics each
 * StationMetrics, whose destructor still removes series from it.
 */
#include "PlantMetrics.h"

namespace ctl {
namespace {
// Takes a gauge or a counter builder alike; the family returned belongs to the registry, so the
// reference is good only as long as the registry is.
template <class Builder>
auto& family(Builder builder, prometheus::Registry& registry, const char* name, const char* help) {
    return builder.Name(name).Help(help).Register(registry);
}
}  // namespace

PlantMetrics::PlantMetrics(prometheus::Registry& r)
    : temperature(family(prometheus::BuildGauge(), r, "tmx810_temperature_celsius",
                         "Temperature of a channel; no sample while its sensor has failed")),
      moduleTemperature(family(prometheus::BuildGauge(), r, "tmx810_module_temperature_celsius",
                               "The module's own temperature")),
      sensorFault(family(prometheus::BuildGauge(), r, "tmx810_sensor_fault",
                         "1 when the sensor reads the fault mark (channel 1-8 or module)")),
      up(family(prometheus::BuildGauge(), r, "tmx810_up", "1 when the module answered its last poll")),
      lastGoodRead(family(prometheus::BuildGauge(), r, "tmx810_last_good_read_timestamp_seconds",
                          "Unix time of the module's last complete reading")),
      reads(family(prometheus::BuildCounter(), r, "tmx810_reads_total", "Polls of the module")),
      timeouts(family(prometheus::BuildCounter(), r, "tmx810_timeouts_total", "Polls without a reply")),
      badReplies(family(prometheus::BuildCounter(), r, "tmx810_bad_replies_total",
                        "Polls answered by bytes that are no reply (check, length, station)")),
      exceptions(family(prometheus::BuildCounter(), r, "tmx810_exceptions_total",
                        "Polls refused by the module or its gateway")),
      linkLosses(family(prometheus::BuildCounter(), r, "tmx810_link_losses_total",
                        "Polls that met a lost network connection")),
      lineOpen(family(prometheus::BuildGauge(), r, "tmx810_line_open", "1 while the line's port is open")),
      lineOpens(family(prometheus::BuildCounter(), r, "tmx810_line_opens_total",
                       "Times the line's port was opened, the first included")),
      lineRounds(family(prometheus::BuildCounter(), r, "tmx810_line_rounds_total",
                        "Rounds over the line's stations")),
      lineOverruns(family(prometheus::BuildCounter(), r, "tmx810_line_overruns_total",
                          "Rounds that took longer than the line's interval")),
      lineRoundSeconds(family(prometheus::BuildGauge(), r, "tmx810_line_round_seconds",
                              "How long the line's last round took")),
      lineIntervalSeconds(family(prometheus::BuildGauge(), r, "tmx810_line_interval_seconds",
                                 "The line's interval between rounds")) {}

// labels_ is declared before the series and so is ready when they are added; moving it below them
// in the class would pass unbuilt labels to Add. The series made here start at 0 and are exported
// before the first poll, whereas sensor series wait for the first reading.
StationMetrics::StationMetrics(PlantMetrics& f, const std::string& line, std::uint8_t station)
    : families_(f),
      labels_{{"line", line}, {"station", std::to_string(station)}},
      up_(f.up.Add(labels_)),
      lastGoodRead_(f.lastGoodRead.Add(labels_)),
      reads_(f.reads.Add(labels_)),
      timeouts_(f.timeouts.Add(labels_)),
      badReplies_(f.badReplies.Add(labels_)),
      exceptions_(f.exceptions.Add(labels_)),
      linkLosses_(f.linkLosses.Add(labels_)) {}

// The sensor series belong to the families, not to this object, so they have to be taken out
// explicitly or their last values would go on being exported.
StationMetrics::~StationMetrics() {
    for (int sensor = 0; sensor < Sensors; ++sensor) hide(sensor);
}

// Sensors are counted from 0 and channels from 1: sensor 0 gets channel "1". The last index is the
// module's own sensor, which has a family to itself and needs no channel label.
prometheus::Labels StationMetrics::labelsOf(int sensor) const {
    prometheus::Labels labels = labels_;
    if (sensor < Sensors - 1) labels["channel"] = std::to_string(sensor + 1);
    return labels;
}

// An empty temperature means a failed sensor. Its fault gauge goes to 1 and its temperature series
// is removed, because a gauge left in place would keep exporting the last good value. The next
// good reading adds the series again.
void StationMetrics::show(int sensor, client::Temperature temperature) {
    const bool own = sensor == Sensors - 1;
    auto& values = own ? families_.moduleTemperature : families_.temperature;
    if (!faults_[sensor]) {
        prometheus::Labels faultLabels = labelsOf(sensor);
        // Unlike the temperatures, all fault marks share one family, so the module's own sensor
        // needs a label that tells it from the channels.
        if (own) faultLabels["channel"] = "module";
        faults_[sensor] = &families_.sensorFault.Add(faultLabels);
    }
    faults_[sensor]->Set(temperature ? 0 : 1);
    if (!temperature) {
        // The pointer is cleared as the series is removed, so neither a later failure nor hide
        // removes it twice.
        if (values_[sensor]) values.Remove(std::exchange(values_[sensor], nullptr));
        return;
    }
    if (!values_[sensor]) values_[sensor] = &values.Add(labelsOf(sensor));
    // Temperatures come in tenths of a degree: 235 is exported as 23.5.
    values_[sensor]->Set(*temperature / 10.0);
}

void StationMetrics::hide(int sensor) {
    auto& values = sensor == Sensors - 1 ? families_.moduleTemperature : families_.temperature;
    if (values_[sensor]) values.Remove(std::exchange(values_[sensor], nullptr));
    if (faults_[sensor]) families_.sensorFault.Remove(std::exchange(faults_[sensor], nullptr));
}

// A reading counts as good even if some of its sensors have failed: `up` and the time depend on
// the module's answer alone.
void StationMetrics::read(const client::Reading& reading, double unixSeconds) {
    reads_.Increment();
    for (int channel = 0; channel < Sensors - 1; ++channel)
        show(channel, reading.temperatures[static_cast<std::size_t>(channel)]);
    show(Sensors - 1, reading.module);
    up_.Set(1);
    lastGoodRead_.Set(unixSeconds);
}

// Leaves the time of the last good read and all counters as they are; failed builds on this, and
// counts the poll itself.
void StationMetrics::down() {
    for (int sensor = 0; sensor < Sensors; ++sensor) hide(sensor);
    up_.Set(0);
}

void StationMetrics::failed(const client::Failure& failure) {
    reads_.Increment();
    down();
    switch (failure.fault) {
        case client::Fault::NoReply:
            timeouts_.Increment();
            break;
        case client::Fault::BadReply:
            badReplies_.Increment();
            break;
        case client::Fault::Exception:
            exceptions_.Increment();
            break;
        case client::Fault::LinkLost:
            linkLosses_.Increment();
            break;
        // Counted as a poll, but no failure counter stands for it.
        case client::Fault::ReadBackDiffers:
            break;
    }
}

// The name is the only label, so it must be unique within a registry: adding equal labels to a
// family gives back the existing series, and two lines would then share their figures.
LineMetrics::LineMetrics(PlantMetrics& f, const std::string& line)
    : open(f.lineOpen.Add({{"line", line}})),
      opens(f.lineOpens.Add({{"line", line}})),
      rounds(f.lineRounds.Add({{"line", line}})),
      overruns(f.lineOverruns.Add({{"line", line}})),
      roundSeconds(f.lineRoundSeconds.Add({{"line", line}})),
      intervalSeconds(f.lineIntervalSeconds.Add({{"line", line}})) {}

}  // namespace ctl
