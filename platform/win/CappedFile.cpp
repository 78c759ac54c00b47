/*
 * Reads a whole regular file into a string, or gives nothing if it cannot be opened or read or is
 * larger than the cap.
 */
#include "platform/win/CappedFile.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

std::optional<std::string> readFileCapped(const std::string& path, std::size_t cap) {
    // O_NONBLOCK keeps the open from waiting on a pipe without a writer; fstat then refuses
    // whatever is not a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> result;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
        static_cast<std::uintmax_t>(info.st_size) <= cap) {
        std::string data;
        data.reserve(static_cast<std::size_t>(info.st_size));
        char buffer[16384];
        bool ok = true;
        while (true) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                ok = false;
                break;
            }
            if (got == 0) break;
            // Counted again while reading, because the file may have grown since fstat; exactly
            // cap bytes still pass.
            if (data.size() + static_cast<std::size_t>(got) > cap) {
                ok = false;
                break;
            }
            data.append(buffer, static_cast<std::size_t>(got));
        }
        if (ok) result = std::move(data);
    }
    ::close(fd);
    return result;
}

}  // namespace win
