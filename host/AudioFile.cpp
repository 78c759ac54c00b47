#include "host/AudioFile.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "host/Host.h"

namespace host {

namespace {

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

}  // namespace

void checkAudioFileName(const std::string& path, SampleFormat sampleFormat) {
    (void)containerFormat(path, sampleFormat);
}

AudioData readAudioFile(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        throw HostError(path + ": is a folder, not an audio file");
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        if (!std::filesystem::exists(path, ec)) throw HostError(path + ": no such file");
        throw HostError(path + ": not an audio file this program can read (" +
                        sf_strerror(nullptr) + ")");
    }
    struct Closer {
        SNDFILE* f;
        ~Closer() { sf_close(f); }
    } closer{file};
    if (info.channels <= 0 || info.samplerate <= 0) throw HostError(path + ": no audio channels");
    if (info.frames < 0 || info.frames > kMaxAudioSamples / info.channels)
        throw HostError(path + ": too long (at most " + std::to_string(kMaxAudioSamples) +
                        " samples)");
    AudioData audio;
    audio.sampleRate = info.samplerate;
    audio.format = info.format;
    const auto channels = static_cast<std::size_t>(info.channels);
    const auto frames = static_cast<std::size_t>(info.frames);
    audio.channels.assign(channels, std::vector<float>(frames));
    constexpr std::size_t kChunk = 4096;
    std::vector<float> interleaved(kChunk * channels);
    std::size_t done = 0;
    while (done < frames) {
        const auto want = static_cast<sf_count_t>(std::min(kChunk, frames - done));
        const sf_count_t got = sf_readf_float(file, interleaved.data(), want);
        if (got <= 0) break;
        for (sf_count_t i = 0; i < got; ++i)
            for (std::size_t c = 0; c < channels; ++c)
                audio.channels[c][done + static_cast<std::size_t>(i)] =
                        interleaved[static_cast<std::size_t>(i) * channels + c];
        done += static_cast<std::size_t>(got);
    }
    if (done < frames)
        throw HostError(path + ": read error after " + std::to_string(done) + " frames");
    return audio;
}

void writeAudioFile(const std::string& path, const AudioData& audio, SampleFormat sampleFormat) {
    const int format = containerFormat(path, sampleFormat);
    if (audio.channels.empty() || audio.sampleRate <= 0)
        throw HostError(path + ": nothing to write");
    namespace fs = std::filesystem;
    const fs::path target(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string name = std::string(".");
    name.append(target.filename().string()).append(".XXXXXX");
    std::string pattern = (folder / name).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) throw HostError(path + ": cannot write in " + folder.string());
    const std::string temporary = pattern;
    SF_INFO info{};
    info.samplerate = audio.sampleRate;
    info.channels = static_cast<int>(audio.channels.size());
    info.format = format;
    SNDFILE* file = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    if (file == nullptr) {
        ::close(fd);
        std::remove(temporary.c_str());
        throw HostError(path + ": cannot write this format (" + sf_strerror(nullptr) + ")");
    }
    // Integer formats clip rather than wrap.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const std::size_t channels = audio.channels.size();
    const auto frames = static_cast<std::size_t>(audio.frames());
    constexpr std::size_t kChunk = 4096;
    std::vector<float> interleaved(kChunk * channels);
    bool ok = true;
    for (std::size_t done = 0; done < frames && ok;) {
        const std::size_t n = std::min(kChunk, frames - done);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t c = 0; c < channels; ++c)
                interleaved[i * channels + c] = audio.channels[c][done + i];
        ok = sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(n)) ==
             static_cast<sf_count_t>(n);
        done += n;
    }
    sf_write_sync(file);
    if (sf_close(file) != 0) ok = false;
    std::error_code ec;
    if (ok) {
        fs::permissions(temporary,
                        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read,
                        ec);
        fs::rename(temporary, target, ec);
        if (!ec) return;
    }
    fs::remove(temporary, ec);
    throw HostError(path + ": write failed");
}

}  // namespace host
