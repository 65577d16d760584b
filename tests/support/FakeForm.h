// A FormView without widgets, built from the same control tables as the real windows. Selecting a list
// entry from code calls onListChanged, as a real list's change signal would.
#pragma once
#include <functional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Form.h"

class FakeForm final : public FormView {
  public:
    struct Control {
        ControlKind kind;
        std::string text;
        std::vector<std::string> items;
        int index = -1;
        bool enabled = true;
    };

    FakeForm() = default;
    explicit FakeForm(const std::vector<ControlSpec>& specs) { add(specs); }
    void add(const std::vector<ControlSpec>& specs) {
        for (const auto& s : specs) controls_[s.name] = Control{s.kind, s.text, s.items};
    }

    std::string text(const std::string& name) const override {
        const Control& c = at(name);
        if (c.kind == ControlKind::List || (c.kind == ControlKind::EditList && c.index >= 0))
            return c.index >= 0 ? c.items[c.index] : std::string();
        return c.text;
    }
    void setText(const std::string& name, const std::string& text) override {
        Control& c = at(name);
        c.text = text;
        if (c.kind == ControlKind::EditList) c.index = -1;
    }
    int listIndex(const std::string& name) const override { return at(name).index; }
    void setListIndex(const std::string& name, int index) override {
        Control& c = at(name);
        if (index < -1 || index >= static_cast<int>(c.items.size())) throw std::out_of_range(name);
        if (c.index == index) return;
        c.index = index;
        if (c.kind == ControlKind::EditList && index >= 0) c.text = c.items[index];
        if (onListChanged) onListChanged(name);
    }
    int listCount(const std::string& name) const override { return static_cast<int>(at(name).items.size()); }
    std::string listItem(const std::string& name, int index) const override {
        return at(name).items.at(index);
    }
    bool isEnabled(const std::string& name) const override { return at(name).enabled; }
    void setEnabled(const std::string& name, bool enabled) override { at(name).enabled = enabled; }

    void setItems(const std::string& name, std::vector<std::string> items) {
        Control& c = at(name);
        c.items = std::move(items);
        c.index = -1;
    }
    bool has(const std::string& name) const { return controls_.count(name) > 0; }

    std::function<void(const std::string&)> onListChanged;

  private:
    Control& at(const std::string& name) {
        auto it = controls_.find(name);
        if (it == controls_.end()) throw std::out_of_range("no control " + name);
        return it->second;
    }
    const Control& at(const std::string& name) const { return const_cast<FakeForm*>(this)->at(name); }

    std::unordered_map<std::string, Control> controls_;
};
