// A synchronous event with any number of subscribers.
//
// raise() calls the handlers in the order they subscribed. A handler may unsubscribe itself or others,
// subscribe new handlers (they are first called on the next raise), or destroy the object that owns the
// event: the raise then stops after that handler returns and touches nothing of the destroyed owner.
// Subscriptions are Connection objects; destroying one ends its subscription, so an object that holds
// its connections as members is unsubscribed automatically when it dies.
#pragma once
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace detail {
struct EventSlotBase {
    bool connected = true;
};
struct EventStateBase {
    bool alive = true;
    std::vector<std::shared_ptr<EventSlotBase>> handlers;
    void disconnect(const EventSlotBase* slot) {
        for (auto it = handlers.begin(); it != handlers.end(); ++it) {
            if (it->get() == slot) {
                (*it)->connected = false;
                handlers.erase(it);
                return;
            }
        }
    }
};
}  // namespace detail

// Ends its subscription when destroyed or reset. Movable, not copyable.
class Connection {
  public:
    Connection() = default;
    Connection(std::weak_ptr<detail::EventStateBase> state, std::weak_ptr<detail::EventSlotBase> slot)
        : state_(std::move(state)), slot_(std::move(slot)) {}
    Connection(Connection&& other) noexcept = default;
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            reset();
            state_ = std::move(other.state_);
            slot_ = std::move(other.slot_);
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { reset(); }

    void reset() {
        auto state = state_.lock();
        auto slot = slot_.lock();
        if (state && slot) state->disconnect(slot.get());
        state_.reset();
        slot_.reset();
    }
    bool connected() const {
        auto slot = slot_.lock();
        return slot && slot->connected && !state_.expired();
    }

  private:
    std::weak_ptr<detail::EventStateBase> state_;
    std::weak_ptr<detail::EventSlotBase> slot_;
};

template <typename... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;

    Event() : state_(std::make_shared<detail::EventStateBase>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event() { state_->alive = false; }

    [[nodiscard]] Connection subscribe(Handler handler) {
        auto slot = std::make_shared<Slot>();
        slot->handler = std::move(handler);
        state_->handlers.push_back(slot);
        return Connection(state_, slot);
    }

    // Arguments are forwarded as declared, so Event<ByteArray&, bool&> hands references on.
    void raise(Args... args) {
        auto state = state_;  // keeps the slot list alive if the owner is destroyed meanwhile
        // A single handler, the usual case, needs no copy of the list: holding its slot is enough.
        if (state->handlers.size() == 1) {
            const auto only = state->handlers.front();
            static_cast<Slot&>(*only).handler(args...);
            return;
        }
        auto snapshot = state->handlers;
        for (auto& base : snapshot) {
            if (!state->alive) return;
            if (!base->connected) continue;
            static_cast<Slot&>(*base).handler(args...);
        }
    }

    std::size_t subscriberCount() const { return state_->handlers.size(); }

  private:
    struct Slot : detail::EventSlotBase {
        Handler handler;
    };
    std::shared_ptr<detail::EventStateBase> state_;
};
