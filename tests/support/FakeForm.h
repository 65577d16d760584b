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
    explicit FakeForm(const std::vector<ControlRow>& rows) { add(rows); }
    void add(const std::vector<ControlRow>& rows) {
        for (const auto& s : rows) {
            const auto [it, added] = index_.try_emplace(s.name, controls_.size());
            if (added) {
                controls_.emplace_back();
                names_.push_back(s.name);
            }
            controls_[it->second] = Control{s.kind, s.text, s.items};
        }
    }

    std::string text(const std::string& name) const override {
        const Control& c = at(name);
        if (c.kind == ControlKind::List || (c.kind == ControlKind::EditList && c.index >= 0))
            return c.index >= 0 ? c.items[c.index] : std::string();
        return c.text;
    }
    void setText(const std::string& name, const std::string& text) override {
        Control& c = set(name);
        c.text = text;
        if (c.kind == ControlKind::EditList) c.index = -1;
    }
    int listIndex(const std::string& name) const override { return at(name).index; }
    void setListIndex(const std::string& name, int index) override {
        Control& c = set(name);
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
    void setEnabled(const std::string& name, bool enabled) override { set(name).enabled = enabled; }

    void setItems(const std::string& name, std::vector<std::string> items) {
        Control& c = set(name);
        c.items = std::move(items);
        c.index = -1;
    }
    bool has(const std::string& name) const { return index_.count(name) > 0; }

    // For one form reused for many runs (the fuzzers), after the last add: keep() notes what every control
    // shows now, and putBack() makes each control set since then show again its text, selection and
    // enabled state (not the items of setItems), at the cost of those controls alone.
    void keep() {
        kept_ = controls_;
        setSinceKept_.assign(controls_.size(), 0);
        set_.clear();
    }
    void putBack() {
        for (const std::size_t i : set_) {
            const Control& kept = kept_[i];
            Control& c = controls_[i];
            c.text = kept.text;
            c.index = kept.index;
            c.enabled = kept.enabled;
            setSinceKept_[i] = 0;
        }
        set_.clear();
    }
    // The names of the controls set since keep() or putBack(), in the order they were first set.
    std::vector<std::string> setSinceKept() const {
        std::vector<std::string> names;
        for (const std::size_t i : set_) names.push_back(names_[i]);
        return names;
    }

    std::function<void(const std::string&)> onListChanged;

  private:
    std::size_t indexOf(const std::string& name) const {
        const auto it = index_.find(name);
        if (it == index_.end()) throw std::out_of_range("no control " + name);
        return it->second;
    }
    const Control& at(const std::string& name) const { return controls_[indexOf(name)]; }
    // The control a setter changes, noted for putBack.
    Control& set(const std::string& name) {
        const std::size_t i = indexOf(name);
        if (i < setSinceKept_.size() && !setSinceKept_[i]) {
            setSinceKept_[i] = 1;
            set_.push_back(i);
        }
        return controls_[i];
    }

    std::vector<Control> controls_;
    std::vector<std::string> names_;  // of controls_, in the same order
    // Names compared a character at a time: a memcmp would go through the fuzzers' interceptor on each
    // look-up, which notes every comparison for the fuzzer.
    struct SameName {
        bool operator()(const std::string& a, const std::string& b) const {
            if (a.size() != b.size()) return false;
            for (std::size_t i = 0; i < a.size(); ++i)
                if (a[i] != b[i]) return false;
            return true;
        }
    };
    std::unordered_map<std::string, std::size_t, std::hash<std::string>, SameName> index_;
    std::vector<Control> kept_;
    std::vector<char> setSinceKept_;  // empty until keep(); char, not bool, for speed
    std::vector<std::size_t> set_;
};
