// The module panels on a FakeForm, with a recording link and messenger; the target station is 1.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

#include "link/Module1.h"
#include "module/PanelLayout.h"
#include "module/PanelLogic.h"
#include "support/FakeForm.h"
#include "support/FakeRequestSink.h"
#include "support/RecordingMessenger.h"

inline std::ostream& operator<<(std::ostream& out, const FakeRequestSink::Sent& s) {
    return out << "{" << s.kind << ", \"" << s.text << "\"}";
}

class Panels : public ::testing::Test {
  protected:
    Panels() {
        form.onListChanged = [this](const std::string& list) { commands.listChanged(list); };
        form.setText("Slaveaddr", "1");
    }

    // The command texts sent, rewritten as the bytes on the line before the check ("01 06 02 5A 00 FF"),
    // so that a text that is no command shows as such.
    std::vector<FakeRequestSink::Sent> sentBytes() const {
        std::vector<FakeRequestSink::Sent> bytes;
        for (const auto& s : link.sent) {
            const auto frame = Module1::GetByteArrForHexString(s.text, " ");
            bytes.push_back({s.kind, frame ? Module1::GetHEXString(*frame) : "no command: " + s.text});
        }
        return bytes;
    }

    // Every control's text and list index, by name.
    std::map<std::string, std::pair<std::string, int>> snapshot() const {
        std::map<std::string, std::pair<std::string, int>> shown;
        for (const auto& controlRow : ModuleControls()) {
            const bool isList =
                controlRow.kind == ControlKind::List || controlRow.kind == ControlKind::EditList;
            shown[controlRow.name] = {form.text(controlRow.name),
                                      isList ? form.listIndex(controlRow.name) : -2};
        }
        return shown;
    }

    // Every text box shows "x" and every list its entry 1.
    void fillEverything() {
        for (const auto& controlRow : ModuleControls()) {
            if (controlRow.kind == ControlKind::TextBox && controlRow.name != "Slaveaddr")
                form.setText(controlRow.name, "x");
            if (controlRow.kind == ControlKind::List || controlRow.kind == ControlKind::EditList)
                form.setListIndex(controlRow.name, 1);
        }
    }

    FakeForm form{ModuleControls()};
    FakeRequestSink link;
    RecordingMessenger messenger;
    PanelLogic commands{form, link, messenger};
};
