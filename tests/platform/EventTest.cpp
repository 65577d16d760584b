#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Event.h"

TEST(Event, CallsSubscribersInOrderAndPassesReferences) {
    Event<std::string&, bool&> event;
    std::vector<int> order;
    auto a = event.subscribe([&](std::string& s, bool& flag) {
        order.push_back(1);
        s += "a";
        flag = true;
    });
    auto b = event.subscribe([&](std::string& s, bool&) {
        order.push_back(2);
        s += "b";
    });
    std::string text;
    bool flag = false;
    event.raise(text, flag);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(text, "ab");
    EXPECT_TRUE(flag);
}

TEST(Event, ConnectionEndsSubscriptionWhenDestroyed) {
    Event<> event;
    int calls = 0;
    {
        auto c = event.subscribe([&] { ++calls; });
        event.raise();
    }
    event.raise();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(event.subscriberCount(), 0u);
}

TEST(Event, HandlerMayUnsubscribeItselfAndOthersDuringRaise) {
    Event<> event;
    int first = 0, second = 0;
    Connection c2;
    Connection c1 = event.subscribe([&] {
        ++first;
        c1.reset();
        c2.reset();
    });
    c2 = event.subscribe([&] { ++second; });
    event.raise();
    event.raise();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST(Event, HandlerMayDestroyTheOwnerOfTheEvent) {
    struct Owner {
        Event<> fired;
    };
    auto owner = std::make_unique<Owner>();
    int after = 0;
    auto kill = owner->fired.subscribe([&] { owner.reset(); });
    auto late = owner->fired.subscribe([&] { ++after; });
    owner->fired.raise();
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(late.connected());
    kill.reset();  // harmless after the event is gone
}

TEST(Event, SubscriberAddedDuringRaiseWaitsForTheNextRaise) {
    Event<> event;
    int added = 0;
    Connection late;
    auto c = event.subscribe([&] {
        if (!late.connected()) late = event.subscribe([&] { ++added; });
    });
    event.raise();
    EXPECT_EQ(added, 0);
    event.raise();
    EXPECT_EQ(added, 1);
}
