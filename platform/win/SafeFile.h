#pragma once
// Writing a file that replaces another without ever writing through what stands at its name.
//
// Every file the product writes (audio, state, banks, presets, the registry, pictures) goes
// through PendingFile: the bytes go into a temporary file of a unique name that is created
// exclusively in the target's folder (so no planted link or file of that name is followed or
// truncated), are flushed to the disk, and the temporary file is renamed over the target only
// when it is complete. A target that exists and is not a regular file (a folder, a link, a fifo,
// a device node) is refused before anything is made; so is a target whose folder does not exist.
// A pending file destroyed without commit removes its temporary file; the target stays as it was.

#include <cstddef>
#include <initializer_list>
#include <string>

namespace win {

enum class WriteFault {
    None,
    NotRegularFile,  // the target exists and is a folder, a link, a fifo or a device
    NoFolder,        // the target's folder does not exist or is no folder
    NameTooLong,     // the target's name (or a part of it) is longer than the file system takes
    CannotCreate,    // no temporary file can be made in the folder (permissions, disk)
    WriteFailed,     // writing or flushing failed (an I/O error)
    DiskFull,        // writing failed: no space left on the disk (or over the user's quota)
    TooLarge,        // writing failed: the file passed the process's file-size limit
    RenameFailed,    // the finished file could not take the target's place
};

// The fault as the reason of a one-line message ("is not a regular file", ...).
const char* writeFaultText(WriteFault fault);

// Whether the target may be written: None, NotRegularFile, NoFolder or NameTooLong. Nothing is
// made.
WriteFault checkWriteTarget(const std::string& target);

// The fault of a write that failed with the system error code error (errno): DiskFull, TooLarge
// or WriteFailed. A process that writes should ignore SIGXFSZ, so that a file-size limit ends the
// write with an error (EFBIG) rather than the process.
WriteFault writeFaultOf(int error);

class PendingFile {
public:
    // Checks the target and creates the temporary file beside it; fault() tells whether that
    // worked. mode is the new file's permission bits before the umask; a target that exists keeps
    // its own.
    explicit PendingFile(std::string target, unsigned mode = 0666);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    WriteFault fault() const { return fault_; }
    bool ok() const { return fault_ == WriteFault::None; }
    const std::string& target() const { return target_; }
    // The temporary file's descriptor (-1 when there is none), for writers that take one; it stays
    // the pending file's, which closes it.
    int descriptor() const { return fd_; }

    // Appends bytes; false (and fault() WriteFailed) when they could not all be written.
    bool write(const void* data, std::size_t size);
    // A writer that used descriptor() reports its own failure here, so that commit refuses.
    void fail(WriteFault fault);
    // Flushes and closes the temporary file; nothing more can be written. Answers the fault (the
    // temporary file stays until commit or discard).
    WriteFault finish();
    // Finishes, then renames the temporary file over the target. Answers the fault (None when the
    // target now holds the bytes); after a fault the temporary file is gone.
    WriteFault commit();
    // Removes the temporary file without touching the target.
    void discard();

private:
    friend WriteFault commitTogether(std::initializer_list<PendingFile*> files);
    std::string target_;
    std::string temporary_;
    int fd_ = -1;
    WriteFault fault_ = WriteFault::None;
};

// Commits several files as one: all are finished and their targets checked before any takes its
// target's place, and when one of the renames fails the targets already replaced get their old
// files back (a target that did not exist is removed again). So either every target holds its
// new bytes or none changed. Answers the first fault (that file's fault() says it too); after a
// fault every temporary file is gone. Null entries are skipped; a lone file makes no second name.
// Should an old file fail to go back as well, it is kept under its second name beside the target.
WriteFault commitTogether(std::initializer_list<PendingFile*> files);

// The whole write in one call.
WriteFault writeFileSafely(const std::string& target, const void* data, std::size_t size,
                           unsigned mode = 0666);

}  // namespace win
