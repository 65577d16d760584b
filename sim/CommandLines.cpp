/*
 * Cuts chunks at newlines, carrying an unfinished line over to the next call.
 */
#include "CommandLines.h"

#include <algorithm>
#include <utility>

namespace sim {

std::vector<CommandLines::Line> CommandLines::add(std::string_view chunk) {
    std::vector<Line> lines;
    for (std::size_t end; (end = chunk.find('\n')) != std::string_view::npos; chunk.remove_prefix(end + 1)) {
        // pending_ stays within Longest, so the subtraction cannot wrap; 1500 characters give 1024
        // of text and a length of 1500.
        pending_.append(chunk.substr(0, std::min(end, Longest - pending_.size())));
        lines.push_back({std::exchange(pending_, {}), std::exchange(pendingLength_, 0) + end});
    }
    pending_.append(chunk.substr(0, std::min(chunk.size(), Longest - pending_.size())));
    pendingLength_ += chunk.size();
    return lines;
}

}  // namespace sim
