// The listener registry: tokens that leave when dropped, in joining order, and listeners
// that join or leave while a notification runs.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Listeners.h"

namespace {

// Records every mDispMktDyna under its name and runs `during` once from inside it.
class TNamedListener : public TDataNotify {
  public:
    TNamedListener(std::vector<std::string>* log, std::string name)
        : log_(log), name_(std::move(name)) {}
    void mDispMktDyna() override {
        log_->push_back(name_);
        if (during) std::exchange(during, nullptr)();
    }
    std::function<void()> during;

  private:
    std::vector<std::string>* log_;
    std::string name_;
};

void Tell(TListenerRegistry& r) {
    r.Each([](TDataNotify& n) { n.mDispMktDyna(); });
}

TEST(ListenersTest, TokensKeepListenersInJoiningOrder) {
    std::vector<std::string> log;
    TListenerRegistry registry;
    TNamedListener a(&log, "a"), b(&log, "b");
    TListenerToken ta = registry.mAdd(a);
    {
        TListenerToken tb = registry.mAdd(b);
        Tell(registry);
        EXPECT_EQ(registry.Count(), 2u);
    }
    Tell(registry);  // b's token is gone
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a"}));

    // A moved token keeps the membership; the one moved from holds none.
    TListenerToken moved = std::move(ta);
    EXPECT_FALSE(ta.Active());
    ta.Reset();
    Tell(registry);
    moved.Reset();
    Tell(registry);
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(registry.Count(), 0u);
}

TEST(ListenersTest, JoiningAndLeavingWhileTold) {
    std::vector<std::string> log;
    TListenerRegistry registry;
    TNamedListener a(&log, "a"), c(&log, "c"), late(&log, "late");
    auto b = std::make_unique<TNamedListener>(&log, "b");
    TListenerToken ta = registry.mAdd(a);
    TListenerToken tb = registry.mAdd(*b);
    TListenerToken tc = registry.mAdd(c);
    TListenerToken tlate;
    // a drops b (which then must not be told, nor touched after it is freed) and lets a new
    // listener join, which hears from the next notification on.
    a.during = [&] {
        tb.Reset();
        b.reset();
        tlate = registry.mAdd(late);
    };
    Tell(registry);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
    log.clear();
    // A listener may leave itself from inside its own notification.
    c.during = [&] { tc.Reset(); };
    Tell(registry);
    Tell(registry);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c", "late", "a", "late"}));
}

TEST(ListenersTest, TokenOutlivingItsRegistryDoesNothing) {
    std::vector<std::string> log;
    TNamedListener a(&log, "a");
    TListenerToken token;
    {
        TListenerRegistry registry;
        token = registry.mAdd(a);
        EXPECT_TRUE(token.Active());
    }
    EXPECT_FALSE(token.Active());
    token.Reset();
}

}  // namespace
