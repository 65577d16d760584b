// What the window gives back once a window has gone: the font files' pages are unmapped only where the
// file gives them back as they were, and text drawn afterwards reads its glyphs again from the file.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <QFile>
#include <QPainterPath>
#include <QTemporaryDir>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "app/FreedMemory.h"
#include "platform/QtForm.h"

namespace {
constexpr std::size_t Size = 16 * 4096;

// The resident KiB of the mapping that starts at `at`, as /proc/self/smaps counts them.
int ResidentKiB(const void* at) {
    std::ifstream smaps("/proc/self/smaps");
    bool inMapping = false;
    for (std::string line; std::getline(smaps, line);) {
        std::uintptr_t start = 0;
        char dash = 0;
        if (std::istringstream(line) >> std::hex >> start >> dash && dash == '-')
            inMapping = start == reinterpret_cast<std::uintptr_t>(at);
        else if (inMapping && line.rfind("Rss:", 0) == 0)
            return std::stoi(line.substr(4));
    }
    return -1;
}

struct Mapping {
    const char* file;
    bool written;  // mapped writable and written to, privately
    bool released;
    friend void PrintTo(const Mapping& m, std::ostream* os) {
        *os << m.file << (m.written ? " written" : "");
    }
};

class FontPages : public ::testing::TestWithParam<Mapping> {};

TEST_P(FontPages, AreReleasedOnlyWhereTheFileGivesThemBackAsTheyWere) {
    const Mapping& mapping = GetParam();
    QTemporaryDir dir;
    QFile file(dir.filePath(mapping.file));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_EQ(file.write(QByteArray(Size, 'f')), static_cast<qint64>(Size));
    ASSERT_TRUE(file.flush());
    const int protection = mapping.written ? PROT_READ | PROT_WRITE : PROT_READ;
    auto* bytes = static_cast<char*>(mmap(nullptr, Size, protection, MAP_PRIVATE, file.handle(), 0));
    ASSERT_NE(bytes, MAP_FAILED);
    for (std::size_t at = 0; at < Size; at += 4096)
        if (mapping.written)
            bytes[at] = 'w';
        else
            ASSERT_EQ(bytes[at], 'f');
    ASSERT_EQ(ResidentKiB(bytes), static_cast<int>(Size / 1024));

    ReleaseFontPages();

    EXPECT_EQ(ResidentKiB(bytes), mapping.released ? 0 : static_cast<int>(Size / 1024));
    for (std::size_t at = 0; at < Size; at += 4096) ASSERT_EQ(bytes[at], mapping.written ? 'w' : 'f');
    munmap(bytes, Size);
}

const Mapping Mappings[] = {
    {"face.ttf", false, true},  {"faces.ttc", false, true},
    {"face.otf", false, true},  {"a face with spaces.ttf", false, true},
    {"face.ttf", true, false},  // its pages hold what was written, not the file
    {"data.bin", false, false},
};
INSTANTIATE_TEST_SUITE_P(Mappings, FontPages, ::testing::ValuesIn(Mappings));

// Outlines are read from the face each time: after the release they come from the file's pages again.
TEST(FontPagesOfTheForm, GiveTheSameGlyphsWhenReadAgain) {
    const QFont font = form::songti(9);
    const QString text = QStringLiteral("TMX-810 热电偶型 调试软件 通迅口 打开 关闭 ℃ 0123456789");
    QPainterPath before;
    before.addText(0, 0, font, text);
    ASSERT_FALSE(before.isEmpty());

    ReleaseFontPages();

    QPainterPath after;
    after.addText(0, 0, font, text);
    EXPECT_EQ(after, before);
}
}  // namespace
