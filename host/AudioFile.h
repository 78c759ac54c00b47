#pragma once
// Audio files through libsndfile: WAV, AIFF and FLAC (and whatever else the library reads) in,
// WAV, AIFF or FLAC out. Samples are 32-bit floats, one vector per channel. Writing goes to a
// temporary file beside the target that is renamed over it only when it is complete, so a failed
// write leaves nothing half-made.

#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct AudioData {
    int sampleRate = 0;
    std::vector<std::vector<float>> channels;  // all of the same length
    int format = 0;                            // the file's libsndfile format, when read

    int64_t frames() const {
        return channels.empty() ? 0 : static_cast<int64_t>(channels[0].size());
    }
};

// Files longer than this many samples (all channels together) are refused.
inline constexpr int64_t kMaxAudioSamples = int64_t{1} << 28;

// Reads a whole file. Throws HostError with a one-line message when it cannot be opened, is no
// audio file the library knows, is empty of channels, too long, or fails while reading.
AudioData readAudioFile(const std::string& path);

enum class SampleFormat { Default, Pcm16, Pcm24, Float };

// The container from the file name's extension (.wav, .aif/.aiff, .flac, any case); Default is
// 32-bit float for WAV and AIFF and 24-bit for FLAC (which has no float). Throws HostError for an
// unknown extension, a sample format the container cannot hold, or a failed write.
void writeAudioFile(const std::string& path, const AudioData& audio,
                    SampleFormat sampleFormat = SampleFormat::Default);

// Checks that the file name has a known container extension (the same rule as writeAudioFile);
// throws HostError otherwise.
void checkAudioFileName(const std::string& path, SampleFormat sampleFormat = SampleFormat::Default);

}  // namespace host
