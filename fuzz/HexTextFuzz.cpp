// Command text to bytes: any text either is refused or gives bytes whose text form reads back the same.
#include <cstdlib>
#include <string_view>

#include "link/Module1.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto bytes = Module1::GetByteArrForHexString(text, " ");
    if (!bytes) return 0;
    if (bytes->empty()) std::abort();  // accepted text always holds at least one byte
    const auto again = Module1::GetByteArrForHexString(Module1::GetHEXString(*bytes), " ");
    if (!again || *again != *bytes) std::abort();
    return 0;
}
