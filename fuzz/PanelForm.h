// The module panels' form for the fuzzers, made once and put back between inputs instead of made anew:
// it notes each control that a call sets, and puts back only those.
#pragma once
#include <functional>
#include <string>
#include <unordered_set>
#include <utility>

#include "module/PanelLayout.h"
#include "support/FakeForm.h"

class PanelForm final : public FormView {
  public:
    PanelForm() {
        form_.onListChanged = [this](const std::string& list) {
            if (onListChanged) onListChanged(list);
        };
    }

    std::string text(const std::string& name) const override { return form_.text(name); }
    void setText(const std::string& name, const std::string& text) override {
        touched_.insert(name);
        form_.setText(name, text);
    }
    int listIndex(const std::string& name) const override { return form_.listIndex(name); }
    void setListIndex(const std::string& name, int index) override {
        touched_.insert(name);
        form_.setListIndex(name, index);
    }
    int listCount(const std::string& name) const override { return form_.listCount(name); }
    std::string listItem(const std::string& name, int index) const override {
        return form_.listItem(name, index);
    }
    bool isEnabled(const std::string& name) const override { return form_.isEnabled(name); }
    void setEnabled(const std::string& name, bool enabled) override {
        touched_.insert(name);
        form_.setEnabled(name, enabled);
    }

    // Whether no control was set since the last reset.
    bool untouched() const { return touched_.empty(); }
    // Each control set since the last reset shows again what it showed when made.
    void reset() {
        for (const std::string& name : std::exchange(touched_, {})) {
            form_.setText(name, made_.text(name));
            form_.setListIndex(name, made_.listIndex(name));
            form_.setEnabled(name, made_.isEnabled(name));
        }
    }

    // Called on each change of a list's selection, as FakeForm's.
    std::function<void(const std::string&)> onListChanged;

  private:
    const FakeForm made_{ModuleControls()};
    FakeForm form_{ModuleControls()};
    std::unordered_set<std::string> touched_;
};
