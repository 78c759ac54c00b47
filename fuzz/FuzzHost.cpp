// The host's readers of outside input: audio files, Standard MIDI Files and the command's
// parameter values.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/ParameterIds.h"
#include "fuzz/FuzzTargets.h"
#include "host/AudioFile.h"
#include "host/Host.h"
#include "host/MidiFile.h"
#include "host/ParameterValue.h"

namespace {

// A refusal is one line that says something.
void checkRefusal(const char* target, const host::HostError& e) {
    const std::string_view why = e.what();
    if (why.empty()) fuzzFail(target, "a refusal without a reason");
    if (why.find('\n') != std::string_view::npos)
        fuzzFail(target, "a reason of more than one line");
}

}  // namespace

void fuzzAudioFile(const std::uint8_t* data, std::size_t size) {
    // A few bytes can decode to hours of audio: the first part is enough to check the reader.
    constexpr int64_t kMostFrames = int64_t{1} << 18;
    const std::span<const std::uint8_t> bytes(data, size);
    try {
        host::AudioReader reader(bytes, "input");
        host::AudioReader mixed(bytes, "input");
        const int channels = reader.channels();
        if (channels < 1 || reader.sampleRate() < 1 || mixed.channels() != channels)
            fuzzFail("audio", "an open file without channels or rate");
        if (reader.claimedFrames() < 0 &&
            reader.claimedFrames() != host::AudioReader::kUnknownLength)
            fuzzFail("audio", "a negative claimed length");
        // Pieces of changing lengths (1 to 4096 frames, the input's bytes pick them); the reader's
        // buffers are its own, the caller's hold only the piece.
        std::vector<std::vector<float>> piece(static_cast<std::size_t>(channels));
        std::vector<float*> pointers(static_cast<std::size_t>(channels));
        std::vector<float> mono;
        int64_t total = 0;
        for (std::size_t k = 0; total < kMostFrames && !reader.finished(); ++k) {
            const int64_t want = 1 + (size > 0 ? data[k % size] : 0) * 16;
            for (int c = 0; c < channels; ++c) {
                piece[static_cast<std::size_t>(c)].assign(static_cast<std::size_t>(want), 7.0f);
                pointers[static_cast<std::size_t>(c)] = piece[static_cast<std::size_t>(c)].data();
            }
            const int64_t got = reader.read(pointers.data(), want);
            if (got < 0 || got > want) fuzzFail("audio", "a read beyond what was asked");
            if (got < want && !reader.finished()) fuzzFail("audio", "a short read before the end");
            total += got;
            if (reader.framesRead() != total) fuzzFail("audio", "frames read miscounted");
            // The mixed read of a second reader gives each frame's channels summed at their
            // weight, in channel order.
            mono.assign(static_cast<std::size_t>(want), 7.0f);
            if (mixed.readMixed(mono.data(), want) != got)
                fuzzFail("audio", "the mixed read differs in length");
            const float scale = 1.0f / static_cast<float>(channels);
            for (int64_t i = 0; i < got; ++i) {
                float sum = 0.0f;
                for (int c = 0; c < channels; ++c)
                    sum += piece[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] * scale;
                // Within rounding: the compiler may fuse a multiply and add in one loop only.
                const float m = mono[static_cast<std::size_t>(i)];
                if (std::isfinite(sum) && std::isfinite(m) &&
                    std::fabs(sum - m) > 1e-6f * std::max(1.0f, std::fabs(sum)))
                    fuzzFail("audio", "the mixed read differs from the channels");
            }
        }
        if (reader.finished()) {
            if (reader.read(pointers.data(), 1) != 0) fuzzFail("audio", "a read after the end");
            if (reader.claimedFrames() > total)
                fuzzFail("audio", "the data ended before the claim without an error");
        }
    } catch (const host::HostError& e) {
        checkRefusal("audio", e);
    }
}

void fuzzMidiFile(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const std::optional<host::MidiFile> file = host::parseMidiFile(data, size, &error);
    if (!file) {
        if (error.empty()) fuzzFail("midi", "a refused file without a reason");
        if (error.find('\n') != std::string::npos)
            fuzzFail("midi", "a reason of more than one line");
        return;
    }
    if (file->format != 0 && file->format != 1)
        fuzzFail("midi", "a file of another format was read");
    if (file->tracks < 0 || file->tracks > host::kMaxMidiTracks)
        fuzzFail("midi", "track count beyond the limit");
    if (file->messages.size() > host::kMaxMidiMessages)
        fuzzFail("midi", "message count beyond the limit");
    double last = 0.0;
    for (const host::MidiMessage& m : file->messages) {
        if (!std::isfinite(m.seconds) || m.seconds < 0.0)
            fuzzFail("midi", "a message time that is no time");
        if (m.seconds < last) fuzzFail("midi", "messages out of time order");
        last = m.seconds;
        if (m.length < 1 || m.length > 3) fuzzFail("midi", "a message length out of range");
        if ((m.bytes[0] & 0x80) == 0) fuzzFail("midi", "a message without a status byte");
        for (int i = 1; i < m.length; ++i)
            if (m.bytes[i] & 0x80) fuzzFail("midi", "a data byte with its top bit set");
    }
    if (file->tempo && !(std::isfinite(*file->tempo) && *file->tempo > 0.0))
        fuzzFail("midi", "a tempo that is no tempo");
    // The render's conversion to sample times, at the lowest and highest rate it takes: times in
    // order, never negative, and a time past every sample count only when it is that far.
    for (const double rate : {8000.0, 384000.0}) {
        const auto events = host::midiSampleTimes(*file, rate);
        if (events.size() != file->messages.size())
            fuzzFail("midi", "sample times for another number of messages");
        int64_t previous = 0;
        for (const auto& [at, m] : events) {
            if (at < previous) fuzzFail("midi", "sample times out of order");
            if (at == host::kMidiNever && m.seconds * rate < 9.2e18)
                fuzzFail("midi", "a reachable time taken for one past every render");
            previous = at;
        }
    }
}

void fuzzParameterValue(const std::uint8_t* data, std::size_t size) {
    // The first byte picks the parameter and the form; the rest is the text a person typed.
    if (size == 0) return;
    const int index = data[0] % kNumParams;
    const host::ValueForm form =
            data[0] & 0x80 ? host::ValueForm::Plain : host::ValueForm::Normalized;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    std::string error;
    const std::optional<double> value = host::parseParameterValue(index, text, form, &error);
    if (value) {
        if (!(*value >= 0.0 && *value <= 1.0)) fuzzFail("parameter", "a value outside 0..1");
    } else if (error.empty()) {
        fuzzFail("parameter", "a refused value without a reason");
    }

    error.clear();
    const std::optional<host::ParameterSetting> setting =
            host::parseParameterSetting(text, form, &error);
    if (setting) {
        if (setting->index < 0 || setting->index >= kNumParams)
            fuzzFail("parameter", "a setting of no parameter");
        if (!(setting->normalized >= 0.0 && setting->normalized <= 1.0))
            fuzzFail("parameter", "a setting outside 0..1");
    } else if (error.empty()) {
        fuzzFail("parameter", "a refused setting without a reason");
    }

    // A number that reads writes back in fixed form and reads again to itself (to its decimals).
    if (const std::optional<double> number = host::parseNumber(text)) {
        if (!std::isfinite(*number)) fuzzFail("parameter", "a number that is not finite");
        if (std::fabs(*number) < 1e15) {
            const std::string written = host::formatFixed(*number, 6);
            const std::optional<double> again = host::parseNumber(written);
            if (!again || std::fabs(*again - *number) > 5e-7 * (1.0 + std::fabs(*number)))
                fuzzFail("parameter", "a number written in fixed form does not read back");
        }
    }
}
