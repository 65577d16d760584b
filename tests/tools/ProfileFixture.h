// A module on the fake line and a profile file beside it, with the profile dialogs' prompts answered by
// the test: the file is the one chosen, and each question is kept and answered with `yes`.
#pragma once
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "tools/FakeToolLine.h"
#include "tools/ProfileDialogs.h"

class ProfileFixture : public ::testing::Test {
  protected:
    void write(const QString& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    FakeToolLine line;
    FakeBus::Module& module = line.bus.add(1);
    QTemporaryDir dir;
    QString path = dir.filePath("module.ini");
    bool yes = true;
    QStringList questions;
    tools::ToolPrompts prompts{[this](QWidget*) { return path; },
                               [this](QWidget*, const QString&) { return path; },
                               [this](QWidget*, const QString& question) {
                                   questions << question;
                                   return yes;
                               }};
};
