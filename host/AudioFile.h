#pragma once
// Audio files through libsndfile: WAV, AIFF and FLAC (and whatever else the library reads) in,
// WAV, AIFF or FLAC out. Samples are 32-bit floats, one buffer per channel.
//
// AudioReader and AudioWriter stream a file in blocks, so their memory does not depend on its
// length; the whole-file forms below are built on them. Nothing is ever allocated from the length
// a header claims: a header is only a hint, the data decides. Writing goes to a temporary file
// beside the target that is renamed over it only when it is complete, so a failed write leaves
// nothing half-made.

#include <sndfile.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/win/SafeFile.h"

namespace host {

// A file read through the library's virtual I/O: bytes held in memory, or an open file.
struct AudioVirtualFile {
    const std::uint8_t* data = nullptr;  // the bytes in memory; null for the file fd
    int fd = -1;
    sf_count_t size = 0;
    sf_count_t at = 0;
    bool auSizeUnknown = false;  // an AU header's data size reads as "unknown" (to the end)
};

// Reads an audio file block by block.
class AudioReader {
public:
    // A header that gives no length (a FLAC stream whose total is 0).
    static constexpr int64_t kUnknownLength = -1;

    // Opens the file at path. Throws HostError with a one-line message when it is a folder, does
    // not exist, is no audio file the library knows or has no channels.
    explicit AudioReader(const std::string& path);
    // Reads a file held in memory (bytes must outlive the reader); name stands for it in messages.
    AudioReader(std::span<const std::uint8_t> bytes, const std::string& name);
    ~AudioReader();
    AudioReader(const AudioReader&) = delete;
    AudioReader& operator=(const AudioReader&) = delete;

    int channels() const { return info_.channels; }
    int sampleRate() const { return info_.samplerate; }
    int format() const { return info_.format; }
    // The length the header claims, or kUnknownLength.
    int64_t claimedFrames() const { return claimed_; }
    int64_t framesRead() const { return read_; }
    // Whether the data has ended (a read gave fewer frames than asked for).
    bool finished() const { return finished_; }

    // Reads up to frames frames into channels() buffers of at least frames samples each. Answers
    // the frames read: fewer than asked only at the end of the data, 0 after it. Throws HostError
    // ("read error after N frames") when the data cannot be decoded or ends before the length the
    // header claims.
    int64_t read(float* const* channels, int64_t frames);
    // The same, the channels mixed into one (each weighted by one over the channel count).
    int64_t readMixed(float* mono, int64_t frames);

private:
    void open(SNDFILE* file, bool exists);
    int64_t readInterleaved(int64_t frames);

    std::string name_;
    SNDFILE* file_ = nullptr;
    SF_INFO info_{};
    int64_t claimed_ = kUnknownLength;
    int64_t read_ = 0;
    bool finished_ = false;
    int64_t piece_ = 0;  // frames per library call
    std::vector<float> interleaved_;
    AudioVirtualFile virtual_;  // a file read through virtual I/O (the second constructor's)
};

enum class SampleFormat { Default, Pcm16, Pcm24, Float };

// Writes an audio file block by block into a temporary file beside the target
// (platform/win/SafeFile.h: made exclusively, never through a link); commit() flushes it and
// renames it over the target. A writer destroyed before commit() removes its temporary file. A
// target that exists and is no regular file (a folder, link, fifo or device) is refused.
class AudioWriter {
public:
    // The container from the file name's extension (.wav, .aif/.aiff, .flac, any case); Default
    // is 32-bit float for WAV and AIFF and 24-bit for FLAC (which has no float). Throws HostError
    // for an unknown extension, a sample format the container cannot hold, or a temporary file
    // that cannot be made. Integer formats clip rather than wrap.
    //
    // WAV and AIFF count their data in 32 bits (at most 4 GiB). expectedFrames is the length the
    // caller expects to write (kUnknownLength when it cannot say): a WAV expected beyond the
    // limit is written as RF64 (WAV with 64-bit sizes), one of unknown length as RF64 that
    // becomes a plain WAV when it ends within the limit; an AIFF expected beyond it is refused.
    // Data that would carry a plain WAV or an AIFF past the limit is a write error, never a file
    // whose sizes wrapped.
    static constexpr int64_t kUnknownLength = -1;
    AudioWriter(const std::string& path, int channels, int sampleRate,
                SampleFormat sampleFormat = SampleFormat::Default, int64_t expectedFrames = 0);
    ~AudioWriter();
    AudioWriter(const AudioWriter&) = delete;
    AudioWriter& operator=(const AudioWriter&) = delete;

    // Appends frames frames from channels buffers (the writer's channel count); throws HostError
    // when the write fails.
    void write(const float* const* channels, int64_t frames);
    // Completes the temporary file's audio (the library's last writes); throws HostError when
    // that fails. Nothing more can be written afterwards.
    void finish();
    // Finishes when not yet done, then renames the temporary file over the target; throws
    // HostError when either fails. A file written beside the audio (alongside, not null) is
    // committed with it as one (win::commitTogether): both targets are replaced, or neither.
    void commit(win::PendingFile* alongside = nullptr);

    int64_t framesWritten() const { return written_; }

private:
    [[noreturn]] void fail(int error);  // error: the errno of the failed call

    std::string path_;
    SNDFILE* file_ = nullptr;
    int channels_ = 0;
    int64_t maxFrames_ = 0;  // the most the container's sizes can count; 0: no limit
    win::PendingFile pending_;
    int64_t written_ = 0;
    bool finished_ = false;
    bool committed_ = false;
    std::vector<float> interleaved_;
};

struct AudioData {
    int sampleRate = 0;
    std::vector<std::vector<float>> channels;  // all of the same length
    int format = 0;                            // the file's libsndfile format, when read

    int64_t frames() const {
        return channels.empty() ? 0 : static_cast<int64_t>(channels[0].size());
    }
};

// Whole files longer than this many samples (all channels together) are refused.
inline constexpr int64_t kMaxAudioSamples = int64_t{1} << 28;

// Reads a whole file into memory (the channel buffers grow with the data, not with the header's
// claim). Throws HostError as AudioReader does, and when the file is too long.
AudioData readAudioFile(const std::string& path);

// Writes a whole file through an AudioWriter. Throws HostError as AudioWriter does, and when the
// audio has no channels or no sample rate.
void writeAudioFile(const std::string& path, const AudioData& audio,
                    SampleFormat sampleFormat = SampleFormat::Default);

// Checks that the file name has a known container extension (the same rule as AudioWriter);
// throws HostError otherwise.
void checkAudioFileName(const std::string& path, SampleFormat sampleFormat = SampleFormat::Default);

}  // namespace host
