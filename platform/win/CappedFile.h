#pragma once
// Reading a whole file whose size is bounded, for files a user or another program may have put
// in place of ours (a huge file, a fifo, a folder).

#include <cstddef>
#include <optional>
#include <string>

namespace win {

// The whole of a plain file of at most cap bytes; none when it is missing, not a plain file,
// unreadable or larger than the cap (also when it grows past the cap while it is read). Opened
// without blocking, so a fifo in its place cannot hang the caller.
std::optional<std::string> readFileCapped(const std::string& path, std::size_t cap);

}  // namespace win
