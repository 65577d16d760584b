/*
 * Runs each poll as a chain of callbacks: onBeat asks for the channels, their reply leads to the
 * request for the module's temperature, and finish turns both into one sample and raises the
 * events. poll_ holds the state of the chain and, while set, marks it as under way. start and stop
 * replace alive_, so callbacks of an earlier run return before they touch poll_.
 */
#include "tools/TrendPoller.h"

#include <QCoreApplication>

#include "client/Transport.h"
#include "link/CommandLink.h"
#include "protocol/Registers.h"
#include "serial/cComm.h"

namespace tools {

TrendPoller::TrendPoller(SharedLine& line, std::unique_ptr<WindowTimer> beat, Window window)
    : line_(line), beat_(std::move(beat)), window_(std::move(window)) {
    // running() reads the timer's state, so the poller counts as stopped until start.
    beat_->stop();
    tick_ = beat_->Tick.subscribe([this] { onBeat(); });
}

TrendPoller::~TrendPoller() = default;

namespace {
// A poll's requests: the eight channels, then the module's own temperature.
modbus::Request ChannelsRead(std::uint8_t station) {
    return modbus::Read(station, registers::Temperatures.address, registers::Temperatures.count);
}
modbus::Request ModuleRead(std::uint8_t station) {
    return modbus::Read(station, registers::ModuleTemperature.address, 1);
}

// Polling ticks until the reply to `request` has come whole, from the request's going out.
std::int64_t TicksOf(const modbus::Request& request, const client::LineSettings& line) {
    // The bytes of request and reply, and the 3.5 characters of silence that end a Modbus RTU
    // frame.
    const auto frame =
        static_cast<double>(modbus::encode(request).size() + modbus::ReplyLengthAskedFor(request));
    const auto ms = client::OnTheLine(line, frame + 3.5).count();
    // Rounds up to whole ticks: if a tick were 10 ms, 41 ms would count as 5.
    return (ms + cComm::PollIntervalMs - 1) / cComm::PollIntervalMs;
}
}  // namespace

client::Milliseconds TrendPoller::ShortestInterval(const client::LineSettings& line) {
    // Station 1 serves for any: the address takes one byte whatever its value.
    const std::int64_t ticks = 1 + TicksOf(ChannelsRead(1), line) + TicksOf(ModuleRead(1), line);
    const std::int64_t ms = ticks * cComm::PollIntervalMs;
    // Rounds up to the next hundred: 130 becomes 200, and 200 stays.
    return client::Milliseconds((ms + 99) / 100 * 100);
}

client::Milliseconds TrendPoller::shortestInterval() const {
    const auto at = window_.module();
    // Without a station the default line settings are assumed.
    return ShortestInterval(at ? at->line : client::LineSettings{});
}

// onBeat relies on the second check: it dereferences the module once this has returned nothing.
std::optional<std::string> TrendPoller::unavailable() const {
    if (auto why = window_.unavailable()) return why;
    if (!window_.module())
        return QCoreApplication::translate("tools::TrendPoller", "站地址无效").toStdString();
    return std::nullopt;
}

void TrendPoller::start(client::Milliseconds interval) {
    counts_ = {};
    alive_ = std::make_shared<int>(0);
    // A poll left over from an earlier run would make the first beat count as skipped.
    poll_.reset();
    beat_->setInterval(static_cast<int>(interval.count()));
    beat_->start();
    // Polls at once instead of after a full interval. If the line is unavailable, this already
    // stops the poller and raises OnStopped.
    onBeat();
}

// Raises no event; OnStopped is for the poller stopping by itself in onBeat.
void TrendPoller::stop() {
    beat_->stop();
    alive_ = std::make_shared<int>(0);
    poll_.reset();
}

void TrendPoller::onBeat() {
    if (unavailable()) {
        stop();
        OnStopped.raise();
        return;
    }
    if (poll_ || line_.lent()) {
        ++counts_.skipped;
        OnCounts.raise(counts_);
        return;
    }
    // The module is fixed for the whole poll, so both requests and the sample refer to the same
    // station even if the box changes in between.
    poll_ = Poll{*window_.module(), std::nullopt};
    ask(ChannelsRead(poll_->module.station), [this](const Registers* words) {
        // Without values the channels stay unset, and the module's temperature is asked for all
        // the same.
        if (words) {
            client::PerChannel<client::Temperature> t{};
            for (std::size_t i = 0; i < t.size(); ++i) t[i] = client::TemperatureOf(words->at(i));
            poll_->channels = t;
        }
        ask(ModuleRead(poll_->module.station), [this](const Registers* words) {
            finish(words ? std::optional(client::TemperatureOf(words->at(0))) : std::nullopt);
        });
    });
}

// Puts the request on the line; `then` gets the registers of a reply with values, else nullptr.
void TrendPoller::ask(const modbus::Request& request, std::function<void(const Registers*)> then) {
    const ByteArray frame = modbus::encode(request);
    std::weak_ptr<int> alive = alive_;
    line_.request({frame, modbus::ReplyLength, ReplyWaitMs},
                  [this, alive, request, frame, then](const SharedLine::Outcome& outcome) {
                      if (alive.expired()) return;
                      log(SentLine(frame, outcome.sent));
                      if (!outcome.reply.empty()) log(ReceivedLine(outcome.reply));
                      const client::Answer answer = client::AnswerOf(request, outcome.reply);
                      count(answer);
                      const auto* values = std::get_if<modbus::Values>(&answer);
                      if (values) window_.showOnPanels(request, outcome.reply);
                      // Runs last, so that the counts finish raises include this reply.
                      then(values ? &values->registers : nullptr);
                  });
}

// An exception reply counts as bad too, although the station did answer.
void TrendPoller::count(const client::Answer& answer) {
    if (std::holds_alternative<client::Timeout>(answer)) ++counts_.timeouts;
    if (std::holds_alternative<modbus::Exception>(answer) ||
        std::holds_alternative<modbus::NotAReply>(answer))
        ++counts_.badReplies;
}

void TrendPoller::finish(std::optional<client::Temperature> module) {
    // Built before the reset, since it reads poll_, and stamped with the time of the last outcome,
    // not of the beat. A poll that brought no values still counts as a sample.
    const TrendSample sample = SampleOf(window_.wallTime(), poll_->module, poll_->channels, module);
    poll_.reset();
    ++counts_.samples;
    OnSample.raise(sample);
    OnCounts.raise(counts_);
}

void TrendPoller::log(const std::string& line) {
    if (monitored_) window_.monitor(line);
}

}  // namespace tools
