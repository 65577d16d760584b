// Standard input cut into command lines, in time linear in what arrives: each chunk is scanned once.
// A line longer than any command is not kept whole; it comes out cut, with its full length.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class CommandLines {
  public:
    static constexpr std::size_t Longest = 1024;  // characters of a command line kept at most

    struct Line {
        std::string text;    // the line without its newline, at most Longest characters
        std::size_t length;  // its full length
        bool cut() const { return length > text.size(); }
    };

    // The lines that `chunk` completes.
    std::vector<Line> add(std::string_view chunk);

  private:
    std::string pending_;
    std::size_t pendingLength_ = 0;
};

}  // namespace sim
