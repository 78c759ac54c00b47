#include "platform/win/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string_view>
#include <utility>

namespace win {

namespace {

std::string folderOf(const std::string& target) {
    const std::filesystem::path path(target);
    return path.has_parent_path() ? path.parent_path().string() : std::string(".");
}

// A name no other writer picks: the process, a counter and the clock. Created with O_EXCL, so an
// existing file or link of that name makes the next name be tried, never followed.
std::string temporaryName(const std::string& target, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::string base = std::filesystem::path(target).filename().string();
    std::string name(1, '.');
    name.append(base, 0, 64);
    for (const unsigned long long part : {static_cast<unsigned long long>(::getpid()),
                                          static_cast<unsigned long long>(counter.fetch_add(1)),
                                          static_cast<unsigned long long>(now) + attempt}) {
        name.push_back('.');
        name.append(std::to_string(part));
    }
    name.append(".tmp");
    return (std::filesystem::path(folderOf(target)) / name).string();
}

}  // namespace

const char* writeFaultText(WriteFault fault) {
    switch (fault) {
        case WriteFault::None: return "written";
        case WriteFault::NotRegularFile:
            return "is not a regular file (a folder, link, pipe or device is not replaced)";
        case WriteFault::NoFolder: return "its folder does not exist";
        case WriteFault::CannotCreate: return "cannot create a file in its folder";
        case WriteFault::WriteFailed: return "write failed (disk full?)";
        case WriteFault::RenameFailed: return "cannot replace the file";
    }
    return "write failed";
}

WriteFault checkWriteTarget(const std::string& target) {
    if (target.empty()) return WriteFault::NoFolder;
    struct stat info {};
    if (::lstat(target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) return WriteFault::NotRegularFile;
    } else if (errno != ENOENT) {
        return WriteFault::NoFolder;
    }
    struct stat folder {};
    if (::stat(folderOf(target).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
        return WriteFault::NoFolder;
    return WriteFault::None;
}

PendingFile::PendingFile(std::string target, unsigned mode) : target_(std::move(target)) {
    fault_ = checkWriteTarget(target_);
    if (fault_ != WriteFault::None) return;
    struct stat existing {};
    const bool exists = ::lstat(target_.c_str(), &existing) == 0;
    for (unsigned attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temporary_ = temporaryName(target_, attempt);
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                     static_cast<mode_t>(mode & 0777));
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        temporary_.clear();
        fault_ = WriteFault::CannotCreate;
        return;
    }
    if (exists) (void)::fchmod(fd_, existing.st_mode & 07777);
}

PendingFile::~PendingFile() { discard(); }

bool PendingFile::write(const void* data, std::size_t size) {
    if (fault_ != WriteFault::None || fd_ < 0) return false;
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t put = ::write(fd_, bytes, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            fault_ = WriteFault::WriteFailed;
            return false;
        }
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

void PendingFile::fail(WriteFault fault) {
    if (fault_ == WriteFault::None) fault_ = fault;
}

WriteFault PendingFile::commit() {
    if (fault_ == WriteFault::None && fd_ >= 0) {
        if (::fsync(fd_) != 0) fault_ = WriteFault::WriteFailed;
        if (::close(fd_) != 0 && fault_ == WriteFault::None) fault_ = WriteFault::WriteFailed;
        fd_ = -1;
        // The target may have become something else while the file was written.
        if (fault_ == WriteFault::None) fault_ = checkWriteTarget(target_);
        if (fault_ == WriteFault::None && ::rename(temporary_.c_str(), target_.c_str()) != 0)
            fault_ = WriteFault::RenameFailed;
        if (fault_ == WriteFault::None) {
            temporary_.clear();
            return WriteFault::None;
        }
    }
    const WriteFault fault = fault_ == WriteFault::None ? WriteFault::WriteFailed : fault_;
    discard();
    fault_ = fault;
    return fault;
}

void PendingFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

WriteFault writeFileSafely(const std::string& target, const void* data, std::size_t size,
                           unsigned mode) {
    PendingFile file(target, mode);
    file.write(data, size);
    return file.commit();
}

}  // namespace win
