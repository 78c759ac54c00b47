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
#include <vector>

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
        case WriteFault::NameTooLong: return "the name is too long for the file system";
        case WriteFault::CannotCreate: return "cannot create a file in its folder";
        case WriteFault::WriteFailed: return "write failed (an input/output error)";
        case WriteFault::DiskFull: return "write failed: the disk is full";
        case WriteFault::TooLarge:
            return "write failed: the file passed the file-size limit (ulimit -f)";
        case WriteFault::RenameFailed: return "cannot replace the file";
    }
    return "write failed";
}

WriteFault checkWriteTarget(const std::string& target) {
    if (target.empty()) return WriteFault::NoFolder;
    struct stat info {};
    if (::lstat(target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) return WriteFault::NotRegularFile;
    } else if (errno == ENAMETOOLONG) {
        return WriteFault::NameTooLong;
    } else if (errno != ENOENT) {
        return WriteFault::NoFolder;
    }
    struct stat folder {};
    if (::stat(folderOf(target).c_str(), &folder) != 0)
        return errno == ENAMETOOLONG ? WriteFault::NameTooLong : WriteFault::NoFolder;
    if (!S_ISDIR(folder.st_mode)) return WriteFault::NoFolder;
    return WriteFault::None;
}

WriteFault writeFaultOf(int error) {
    if (error == EFBIG) return WriteFault::TooLarge;
    if (error == ENOSPC || error == EDQUOT) return WriteFault::DiskFull;
    return WriteFault::WriteFailed;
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
            fault_ = put < 0 ? writeFaultOf(errno) : WriteFault::WriteFailed;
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

WriteFault PendingFile::finish() {
    if (fd_ >= 0) {
        if (fault_ == WriteFault::None && ::fsync(fd_) != 0) fault_ = writeFaultOf(errno);
        if (::close(fd_) != 0 && fault_ == WriteFault::None) fault_ = writeFaultOf(errno);
        fd_ = -1;
    } else if (fault_ == WriteFault::None && temporary_.empty()) {
        fault_ = WriteFault::WriteFailed;  // nothing was made, or it is gone already
    }
    return fault_;
}

WriteFault PendingFile::commit() { return commitTogether({this}); }

void PendingFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

WriteFault commitTogether(std::initializer_list<PendingFile*> files) {
    const auto failAll = [&](PendingFile* failed, WriteFault fault) {
        failed->fault_ = fault;
        for (PendingFile* f : files)
            if (f) f->discard();
        return fault;
    };
    for (PendingFile* f : files)
        if (f && f->finish() != WriteFault::None) return failAll(f, f->fault_);
    // A target may have become something else while the files were written.
    for (PendingFile* f : files)
        if (f)
            if (const WriteFault fault = checkWriteTarget(f->target_); fault != WriteFault::None)
                return failAll(f, fault);
    // Each old file is kept under a second name (a hard link) until every rename is done, so a
    // failed rename can put the earlier ones back.
    struct Replaced {
        PendingFile* file;
        bool existed;     // the target held a file before
        std::string old;  // that file's second name; empty when it has none
    };
    std::vector<Replaced> replaced;
    std::size_t count = 0;  // the files, null entries left out
    for (PendingFile* f : files) count += f != nullptr;
    const auto dropOld = [&] {
        for (const Replaced& r : replaced)
            if (!r.old.empty()) ::unlink(r.old.c_str());
    };
    for (PendingFile* f : files) {
        if (!f) continue;
        struct stat info {};
        Replaced r{f, ::lstat(f->target_.c_str(), &info) == 0, {}};
        if (count > 1 && r.existed)
            for (unsigned attempt = 0; attempt < 100; ++attempt) {
                std::string name = temporaryName(f->target_, attempt);
                if (::link(f->target_.c_str(), name.c_str()) == 0) {
                    r.old = std::move(name);
                    break;
                }
                if (errno != EEXIST) break;  // no hard links here: that one cannot go back
            }
        if (::rename(f->temporary_.c_str(), f->target_.c_str()) != 0) {
            if (!r.old.empty()) ::unlink(r.old.c_str());
            for (auto back = replaced.rbegin(); back != replaced.rend(); ++back) {
                if (!back->old.empty()) {
                    if (::rename(back->old.c_str(), back->file->target_.c_str()) == 0)
                        back->old.clear();
                } else if (!back->existed) {
                    ::unlink(back->file->target_.c_str());
                }
            }
            // An old file that could not go back stays under its second name: it is the only
            // copy of what the user had there.
            return failAll(f, WriteFault::RenameFailed);
        }
        f->temporary_.clear();
        replaced.push_back(std::move(r));
    }
    dropOld();
    return WriteFault::None;
}

WriteFault writeFileSafely(const std::string& target, const void* data, std::size_t size,
                           unsigned mode) {
    PendingFile file(target, mode);
    file.write(data, size);
    return file.commit();
}

}  // namespace win
