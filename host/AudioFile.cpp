#include "host/AudioFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "host/Host.h"
#include "platform/win/SafeFile.h"

namespace host {

namespace {

// Samples (all channels) converted per library call: the reader's and writer's own buffers.
constexpr int64_t kPieceSamples = 8192;

std::string lowerExtension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

int containerFormat(const std::string& path, SampleFormat sampleFormat) {
    const std::string ext = lowerExtension(path);
    int major = 0;
    if (ext == ".wav")
        major = SF_FORMAT_WAV;
    else if (ext == ".aif" || ext == ".aiff")
        major = SF_FORMAT_AIFF;
    else if (ext == ".flac")
        major = SF_FORMAT_FLAC;
    else
        throw HostError(path + ": unknown output format (use .wav, .aiff or .flac)");
    switch (sampleFormat) {
        case SampleFormat::Pcm16: return major | SF_FORMAT_PCM_16;
        case SampleFormat::Pcm24: return major | SF_FORMAT_PCM_24;
        case SampleFormat::Float:
            if (major == SF_FORMAT_FLAC)
                throw HostError(path + ": FLAC cannot hold float samples (use --bits 16 or 24)");
            return major | SF_FORMAT_FLOAT;
        case SampleFormat::Default: break;
    }
    return major == SF_FORMAT_FLAC ? (major | SF_FORMAT_PCM_24) : (major | SF_FORMAT_FLOAT);
}

// The library's virtual I/O over a file held in memory or open.
sf_count_t virtualLength(void* user) { return static_cast<AudioVirtualFile*>(user)->size; }

sf_count_t virtualSeek(sf_count_t offset, int whence, void* user) {
    auto* m = static_cast<AudioVirtualFile*>(user);
    sf_count_t to = offset;
    if (whence == SEEK_CUR)
        to = m->at + offset;
    else if (whence == SEEK_END)
        to = m->size + offset;
    if (to < 0 || to > m->size) return -1;
    return m->at = to;
}

// Bytes 8 to 11 of an AU header: its data size.
constexpr sf_count_t kAuSizeAt = 8;

sf_count_t virtualRead(void* buffer, sf_count_t count, void* user) {
    auto* m = static_cast<AudioVirtualFile*>(user);
    sf_count_t n = std::clamp<sf_count_t>(m->size - m->at, 0, std::max<sf_count_t>(count, 0));
    auto* to = static_cast<std::uint8_t*>(buffer);
    if (n > 0 && m->data) {
        std::memcpy(to, m->data + m->at, static_cast<std::size_t>(n));
    } else if (n > 0) {
        const ssize_t got = ::pread(m->fd, to, static_cast<std::size_t>(n), m->at);
        n = got < 0 ? 0 : got;
    }
    if (m->auSizeUnknown)
        for (sf_count_t i = std::max(m->at, kAuSizeAt); i < std::min(m->at + n, kAuSizeAt + 4); ++i)
            to[i - m->at] = 0xFF;
    m->at += n;
    return n;
}

sf_count_t virtualWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t virtualTell(void* user) { return static_cast<AudioVirtualFile*>(user)->at; }

SF_VIRTUAL_IO virtualIo{virtualLength, virtualSeek, virtualRead, virtualWrite, virtualTell};

// Whether the first 12 bytes of a file of size bytes are an AU header whose data size passes the
// file's end. The library adds that size to the data offset in signed 32 bits: a size past the
// end by 2 GiB makes a negative length, and the file reads as no frames at all. Such a file is
// read to its end, as the header's "unknown" size (all ones) reads and as a size less far past the
// end reads too.
bool auSizePastEnd(const std::uint8_t* head, sf_count_t size) {
    const bool big = std::memcmp(head, ".snd", 4) == 0;
    if (!big && std::memcmp(head, "dns.", 4) != 0) return false;
    const auto word = [&](int at) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(head[at + i]) << (big ? 24 - 8 * i : 8 * i);
        return v;
    };
    const uint32_t offset = word(4), length = word(8);
    return length != 0xFFFFFFFFu && static_cast<sf_count_t>(offset) + length > size;
}

}  // namespace

void checkAudioFileName(const std::string& path, SampleFormat sampleFormat) {
    (void)containerFormat(path, sampleFormat);
}

// ----------------------------------------------------------------------------------- AudioReader

AudioReader::AudioReader(const std::string& path) : name_(path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        throw HostError(path + ": is a folder, not an audio file");
    // Only a regular file is looked into first: a pipe is opened once, by the library.
    const int fd = std::filesystem::is_regular_file(path, ec)
                           ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)
                           : -1;
    struct stat info {};
    std::uint8_t head[12];
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        ::pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head) &&
        auSizePastEnd(head, info.st_size)) {
        virtual_.fd = fd;
        virtual_.size = info.st_size;
        virtual_.auSizeUnknown = true;
        try {
            open(sf_open_virtual(&virtualIo, SFM_READ, &info_, &virtual_), true);
        } catch (...) {
            ::close(fd);
            throw;
        }
        return;
    }
    if (fd >= 0) ::close(fd);
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info_);
    open(file, std::filesystem::exists(path, ec));
}

AudioReader::AudioReader(std::span<const std::uint8_t> bytes, const std::string& name)
    : name_(name) {
    virtual_.data = bytes.data();
    virtual_.size = static_cast<sf_count_t>(bytes.size());
    virtual_.auSizeUnknown = bytes.size() >= 12 && auSizePastEnd(bytes.data(), virtual_.size);
    open(sf_open_virtual(&virtualIo, SFM_READ, &info_, &virtual_), true);
}

void AudioReader::open(SNDFILE* file, bool exists) {
    if (file == nullptr) {
        if (!exists) throw HostError(name_ + ": no such file");
        throw HostError(name_ + ": not an audio file this program can read (" +
                        sf_strerror(nullptr) + ")");
    }
    file_ = file;
    if (info_.channels <= 0 || info_.samplerate <= 0) {
        sf_close(file_);
        file_ = nullptr;
        throw HostError(name_ + ": no audio channels");
    }
    // The library reads up to the length it was told; a stream that gives none (0 in a FLAC
    // header, or a length past anything real) reads to its end.
    claimed_ = info_.frames > 0 && info_.frames < SF_COUNT_MAX ? info_.frames : kUnknownLength;
    // Many channels convert in shorter pieces: the buffer stays small whatever the header says.
    piece_ = std::max<int64_t>(64, kPieceSamples / info_.channels);
    interleaved_.resize(static_cast<std::size_t>(piece_ * info_.channels));
}

AudioReader::~AudioReader() {
    if (file_) sf_close(file_);
    if (virtual_.fd >= 0) ::close(virtual_.fd);
}

int64_t AudioReader::readInterleaved(int64_t frames) {
    if (finished_ || frames <= 0) return 0;
    const sf_count_t got = sf_readf_float(file_, interleaved_.data(), frames);
    if (got < 0 || sf_error(file_) != SF_ERR_NO_ERROR ||
        (got < frames && claimed_ != kUnknownLength && read_ + got < claimed_))
        throw HostError(name_ + ": read error after " +
                        std::to_string(read_ + std::max<sf_count_t>(got, 0)) + " frames");
    read_ += got;
    if (got < frames) finished_ = true;
    return got;
}

int64_t AudioReader::read(float* const* channels, int64_t frames) {
    const auto n = static_cast<std::size_t>(info_.channels);
    int64_t done = 0;
    while (done < frames && !finished_) {
        const int64_t got = readInterleaved(std::min(piece_, frames - done));
        const float* from = interleaved_.data();
        if (n == 1) {
            std::copy(from, from + got, channels[0] + done);
        } else if (n == 2) {
            float* left = channels[0] + done;
            float* right = channels[1] + done;
            for (int64_t i = 0; i < got; ++i) {
                left[i] = from[2 * i];
                right[i] = from[2 * i + 1];
            }
        } else {
            for (int64_t i = 0; i < got; ++i)
                for (std::size_t c = 0; c < n; ++c)
                    channels[c][done + i] = from[static_cast<std::size_t>(i) * n + c];
        }
        done += got;
    }
    return done;
}

int64_t AudioReader::readMixed(float* mono, int64_t frames) {
    const auto n = static_cast<std::size_t>(info_.channels);
    const float scale = 1.0f / static_cast<float>(info_.channels);
    int64_t done = 0;
    while (done < frames && !finished_) {
        const int64_t got = readInterleaved(std::min(piece_, frames - done));
        const float* from = interleaved_.data();
        for (int64_t i = 0; i < got; ++i) {
            float sum = 0.0f;
            for (std::size_t c = 0; c < n; ++c)
                sum += from[static_cast<std::size_t>(i) * n + c] * scale;
            mono[done + i] = sum;
        }
        done += got;
    }
    return done;
}

// ----------------------------------------------------------------------------------- AudioWriter

AudioWriter::AudioWriter(const std::string& path, int channels, int sampleRate,
                         SampleFormat sampleFormat, int64_t expectedFrames)
    : path_(path), channels_(channels), pending_(path) {
    int format = containerFormat(path, sampleFormat);
    if (channels <= 0 || sampleRate <= 0) throw HostError(path + ": nothing to write");
    // The data a 32-bit size can count, with room left for the header's own chunks.
    constexpr int64_t kMaxChunkBytes = 0xFFFFFFFFLL - 0x10000;
    const int major = format & SF_FORMAT_TYPEMASK;
    const int subtype = format & SF_FORMAT_SUBMASK;
    const int sampleBytes = subtype == SF_FORMAT_PCM_16 ? 2 : subtype == SF_FORMAT_PCM_24 ? 3 : 4;
    const int64_t limit = kMaxChunkBytes / (static_cast<int64_t>(sampleBytes) * channels);
    bool downgrade = false;
    if (major == SF_FORMAT_WAV && (expectedFrames < 0 || expectedFrames > limit)) {
        format = SF_FORMAT_RF64 | subtype;
        downgrade = expectedFrames < 0;
    } else if (major == SF_FORMAT_WAV || major == SF_FORMAT_AIFF) {
        if (expectedFrames > limit)
            throw HostError(path + ": too long for " + (major == SF_FORMAT_AIFF ? "AIFF" : "WAV") +
                            " (over 4 GiB of samples; write .wav, which becomes RF64, or .flac)");
        maxFrames_ = limit;
    }
    if (!pending_.ok()) throw HostError(path + ": " + win::writeFaultText(pending_.fault()));
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format;
    // The descriptor stays the pending file's: it is flushed and renamed after the library is done.
    file_ = sf_open_fd(pending_.descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (file_ == nullptr)
        throw HostError(path + ": cannot write this format (" + sf_strerror(nullptr) + ")");
    sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    if (downgrade) sf_command(file_, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
    interleaved_.resize(
            static_cast<std::size_t>(std::max<int64_t>(64, kPieceSamples / channels) * channels));
}

AudioWriter::~AudioWriter() {
    if (file_) sf_close(file_);
}

void AudioWriter::fail(int error) {
    if (file_) sf_close(file_);
    file_ = nullptr;
    pending_.fail(win::writeFaultOf(error));
    const win::WriteFault fault = pending_.fault();
    pending_.discard();
    throw HostError(path_ + ": " + win::writeFaultText(fault));
}

void AudioWriter::write(const float* const* channels, int64_t frames) {
    if (file_ == nullptr) fail(0);
    const auto n = static_cast<std::size_t>(channels_);
    const auto piece = static_cast<int64_t>(interleaved_.size() / n);
    if (maxFrames_ > 0 && frames > maxFrames_ - written_) {
        if (file_) sf_close(file_);
        file_ = nullptr;
        pending_.fail(win::WriteFault::WriteFailed);
        pending_.discard();
        throw HostError(path_ + ": too long for this format (over 4 GiB of samples; use .flac)");
    }
    for (int64_t done = 0; done < frames;) {
        const int64_t count = std::min(piece, frames - done);
        float* to = interleaved_.data();
        if (n == 1) {
            std::copy(channels[0] + done, channels[0] + done + count, to);
        } else if (n == 2) {
            const float* left = channels[0] + done;
            const float* right = channels[1] + done;
            for (int64_t i = 0; i < count; ++i) {
                to[2 * i] = left[i];
                to[2 * i + 1] = right[i];
            }
        } else {
            for (int64_t i = 0; i < count; ++i)
                for (std::size_t c = 0; c < n; ++c)
                    to[static_cast<std::size_t>(i) * n + c] = channels[c][done + i];
        }
        errno = 0;
        if (sf_writef_float(file_, to, count) != count) fail(errno);
        done += count;
        written_ += count;
    }
}

void AudioWriter::finish() {
    if (committed_ || finished_) return;
    if (file_ == nullptr) fail(0);
    errno = 0;
    const int closed = sf_close(file_);
    const int error = errno;
    file_ = nullptr;
    if (closed != 0) fail(error);
    finished_ = true;
}

void AudioWriter::commit(win::PendingFile* alongside) {
    finish();
    if (committed_) return;
    const win::WriteFault fault = win::commitTogether({&pending_, alongside});
    if (fault != win::WriteFault::None)
        throw HostError((pending_.ok() && alongside ? alongside->target() : path_) + ": " +
                        win::writeFaultText(fault));
    committed_ = true;
}

// ------------------------------------------------------------------------------- whole files

AudioData readAudioFile(const std::string& path) {
    AudioReader reader(path);
    const auto channels = static_cast<std::size_t>(reader.channels());
    const int64_t limit = kMaxAudioSamples / reader.channels();
    if (reader.claimedFrames() > limit)
        throw HostError(path + ": too long (at most " + std::to_string(kMaxAudioSamples) +
                        " samples)");
    AudioData audio;
    audio.sampleRate = reader.sampleRate();
    audio.format = reader.format();
    audio.channels.resize(channels);
    // The claim reserves the buffers only as far as the file's size can back it (a byte a
    // frame): one that claims more, such as a FLAC header of 42 bytes claiming 2^28 samples, gets
    // buffers that grow with the data that is really there.
    std::error_code ec;
    const auto fileBytes = static_cast<int64_t>(std::filesystem::file_size(path, ec));
    const int64_t reserve = ec ? 0 : std::clamp<int64_t>(reader.claimedFrames(), 0, fileBytes);
    for (std::vector<float>& c : audio.channels) c.reserve(static_cast<std::size_t>(reserve));
    const int64_t pieceFrames = std::max<int64_t>(64, kPieceSamples / reader.channels());
    std::vector<std::vector<float>> piece(
            channels, std::vector<float>(static_cast<std::size_t>(pieceFrames)));
    std::vector<float*> pointers(channels);
    for (std::size_t c = 0; c < channels; ++c) pointers[c] = piece[c].data();
    while (!reader.finished()) {
        const int64_t got = reader.read(pointers.data(), pieceFrames);
        if (reader.framesRead() > limit)
            throw HostError(path + ": too long (at most " + std::to_string(kMaxAudioSamples) +
                            " samples)");
        for (std::size_t c = 0; c < channels; ++c)
            audio.channels[c].insert(audio.channels[c].end(), piece[c].begin(),
                                     piece[c].begin() + got);
    }
    return audio;
}

void writeAudioFile(const std::string& path, const AudioData& audio, SampleFormat sampleFormat) {
    if (audio.channels.empty() || audio.sampleRate <= 0) {
        checkAudioFileName(path, sampleFormat);
        throw HostError(path + ": nothing to write");
    }
    AudioWriter writer(path, static_cast<int>(audio.channels.size()), audio.sampleRate,
                       sampleFormat, audio.frames());
    std::vector<const float*> pointers;
    for (const std::vector<float>& c : audio.channels) pointers.push_back(c.data());
    writer.write(pointers.data(), audio.frames());
    writer.commit();
}

}  // namespace host
