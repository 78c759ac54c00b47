#include "host/MidiFile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/Host.h"

namespace host {

namespace {

// A bounded reader over [pos, end).
struct Reader {
    const uint8_t* pos;
    const uint8_t* end;

    std::size_t left() const { return static_cast<std::size_t>(end - pos); }
    bool byte(uint8_t* out) {
        if (pos >= end) return false;
        *out = *pos++;
        return true;
    }
    bool bigEndian(int bytes, uint32_t* out) {
        if (left() < static_cast<std::size_t>(bytes)) return false;
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) v = (v << 8) | *pos++;
        *out = v;
        return true;
    }
    // A variable-length quantity: at most four bytes (28 bits).
    bool varLength(uint32_t* out) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b = 0;
            if (!byte(&b)) return false;
            v = (v << 7) | (b & 0x7F);
            if ((b & 0x80) == 0) {
                *out = v;
                return true;
            }
        }
        return false;
    }
    bool skip(std::size_t n) {
        if (left() < n) return false;
        pos += n;
        return true;
    }
};

struct TickMessage {
    uint64_t tick;
    std::size_t order;
    uint8_t bytes[3];
};

struct TempoChange {
    uint64_t tick;
    std::size_t order;
    uint32_t microsPerQuarter;
};

bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// Number of data bytes after a channel status byte.
int dataBytes(uint8_t status) {
    const uint8_t kind = status & 0xF0;
    return (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
}

bool parseTrack(Reader track, int index, std::vector<TickMessage>& messages,
                std::vector<TempoChange>& tempos, MidiFile& file, std::size_t& order,
                std::string* error) {
    const std::string where = "track " + std::to_string(index + 1) + ": ";
    uint64_t tick = 0;
    uint8_t running = 0;
    while (track.left() > 0) {
        uint32_t delta = 0;
        if (!track.varLength(&delta)) return fail(error, where + "bad delta time");
        tick += delta;
        uint8_t status = 0;
        if (!track.byte(&status)) return fail(error, where + "event cut short");
        if (status == 0xFF) {
            uint8_t type = 0;
            uint32_t length = 0;
            if (!track.byte(&type) || !track.varLength(&length) || track.left() < length)
                return fail(error, where + "meta event cut short");
            const uint8_t* body = track.pos;
            track.pos += length;
            running = 0;
            if (type == 0x2F) break;  // end of track
            if (type == 0x51) {
                if (length != 3) return fail(error, where + "tempo event of the wrong length");
                const uint32_t micros =
                        (uint32_t{body[0]} << 16) | (uint32_t{body[1]} << 8) | body[2];
                if (micros == 0) return fail(error, where + "tempo of zero");
                tempos.push_back({tick, order++, micros});
                if (!file.tempo) file.tempo = 60000000.0 / micros;
            } else if (type == 0x58 && length >= 2 && !file.meter) {
                if (body[1] > 6) return fail(error, where + "time signature out of range");
                file.meter = std::make_pair(int{body[0]}, 1 << body[1]);
            }
            continue;
        }
        if (status == 0xF0 || status == 0xF7) {
            uint32_t length = 0;
            if (!track.varLength(&length) || !track.skip(length))
                return fail(error, where + "system exclusive cut short");
            running = 0;
            continue;
        }
        if (status >= 0xF1) return fail(error, where + "unexpected system message");
        uint8_t data[2] = {};
        int first = 0;
        if (status < 0x80) {  // running status: this byte is the first data byte
            if (running == 0) return fail(error, where + "data byte without a status");
            data[0] = status;
            status = running;
            first = 1;
        }
        running = status;
        const int need = dataBytes(status);
        for (int i = first; i < need; ++i)
            if (!track.byte(&data[i])) return fail(error, where + "event cut short");
        if ((data[0] | data[1]) & 0x80) return fail(error, where + "data byte above 127");
        const uint8_t kind = status & 0xF0;
        if (kind == 0x80 || kind == 0x90 || kind == 0xE0) {
            if (messages.size() >= kMaxMidiMessages) return fail(error, "too many MIDI messages");
            messages.push_back({tick, order++, {status, data[0], data[1]}});
        }
    }
    return true;
}

}  // namespace

std::optional<MidiFile> parseMidiFile(const uint8_t* data, std::size_t size, std::string* error) {
    if (data == nullptr) size = 0;
    Reader r{data, data + size};
    MidiFile file;
    uint32_t id = 0, length = 0, format = 0, tracks = 0, division = 0;
    if (!r.bigEndian(4, &id) || id != 0x4D546864)  // "MThd"
        return fail(error, "not a Standard MIDI File (no MThd header)"), std::nullopt;
    if (!r.bigEndian(4, &length) || length < 6 || r.left() < length)
        return fail(error, "header cut short"), std::nullopt;
    Reader header{r.pos, r.pos + length};
    r.pos += length;
    header.bigEndian(2, &format);
    header.bigEndian(2, &tracks);
    header.bigEndian(2, &division);
    if (format > 1)
        return fail(error, "MIDI file format " + std::to_string(format) +
                                   " is not supported (only 0 and 1)"),
               std::nullopt;
    if (tracks == 0) return fail(error, "no tracks"), std::nullopt;
    if (format == 0 && tracks != 1)
        return fail(error, "a format 0 file must have one track"), std::nullopt;
    if (tracks > static_cast<uint32_t>(kMaxMidiTracks))
        return fail(error, "too many tracks"), std::nullopt;
    if (division == 0) return fail(error, "time division of zero"), std::nullopt;
    if (division & 0x8000) {
        const int fps = -static_cast<int>(static_cast<int8_t>(division >> 8));
        if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || (division & 0xFF) == 0)
            return fail(error, "bad SMPTE time division"), std::nullopt;
    }
    file.format = static_cast<int>(format);
    file.tracks = static_cast<int>(tracks);
    file.division = static_cast<int>(division);

    std::vector<TickMessage> messages;
    std::vector<TempoChange> tempos;
    std::size_t order = 0;
    int found = 0;
    while (found < static_cast<int>(tracks)) {
        if (!r.bigEndian(4, &id) || !r.bigEndian(4, &length))
            return fail(error, "file ends after " + std::to_string(found) + " of " +
                                       std::to_string(tracks) + " tracks"),
                   std::nullopt;
        if (r.left() < length) return fail(error, "track chunk longer than the file"), std::nullopt;
        Reader chunk{r.pos, r.pos + length};
        r.pos += length;
        if (id != 0x4D54726B) continue;  // "MTrk"; other chunks are skipped
        if (!parseTrack(chunk, found, messages, tempos, file, order, error)) return std::nullopt;
        ++found;
    }

    // Ticks to seconds through the tempo map (120 beats per minute until the first tempo event);
    // SMPTE divisions are absolute time.
    std::stable_sort(tempos.begin(), tempos.end(), [](const TempoChange& a, const TempoChange& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::stable_sort(messages.begin(), messages.end(),
                     [](const TickMessage& a, const TickMessage& b) {
                         return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
                     });
    const bool smpte = (division & 0x8000) != 0;
    const double ticksPerSecondSmpte =
            smpte ? -static_cast<double>(static_cast<int8_t>(division >> 8)) *
                            static_cast<double>(division & 0xFF)
                  : 0.0;
    const double perQuarter = static_cast<double>(division);
    std::size_t t = 0;
    uint64_t segmentTick = 0;
    double segmentSeconds = 0.0;
    double secondsPerTick = 0.5 / perQuarter;
    file.messages.reserve(messages.size());
    for (const TickMessage& m : messages) {
        MidiMessage out;
        if (smpte) {
            out.seconds = static_cast<double>(m.tick) / ticksPerSecondSmpte;
        } else {
            while (t < tempos.size() && tempos[t].tick <= m.tick) {
                segmentSeconds +=
                        static_cast<double>(tempos[t].tick - segmentTick) * secondsPerTick;
                segmentTick = tempos[t].tick;
                secondsPerTick =
                        static_cast<double>(tempos[t].microsPerQuarter) * 1e-6 / perQuarter;
                ++t;
            }
            out.seconds =
                    segmentSeconds + static_cast<double>(m.tick - segmentTick) * secondsPerTick;
        }
        std::copy(std::begin(m.bytes), std::end(m.bytes), out.bytes);
        out.length = 3;
        file.messages.push_back(out);
    }
    return file;
}

int64_t midiSampleTime(double seconds, double sampleRate) {
    const double samples = std::round(seconds * sampleRate);
    // 2^63 is the first double past the largest 64-bit integer; NaN is no time either.
    constexpr double kPastEnd = 9223372036854775808.0;
    if (!(samples < kPastEnd)) return kMidiNever;
    return samples > 0.0 ? static_cast<int64_t>(samples) : 0;
}

std::vector<std::pair<int64_t, MidiMessage>> midiSampleTimes(const MidiFile& file,
                                                             double sampleRate) {
    std::vector<std::pair<int64_t, MidiMessage>> events;
    events.reserve(file.messages.size());
    for (const MidiMessage& m : file.messages)
        events.emplace_back(midiSampleTime(m.seconds, sampleRate), m);
    return events;
}

MidiFile readMidiFile(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        throw HostError(path + ": is a folder, not a MIDI file");
    if (!std::filesystem::exists(path, ec)) throw HostError(path + ": no such file");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw HostError(path + ": cannot open the MIDI file");
    constexpr std::size_t kMaxSize = std::size_t{64} << 20;
    std::vector<uint8_t> bytes;
    char buffer[65536];
    while (in) {
        in.read(buffer, sizeof buffer);
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
        if (bytes.size() > kMaxSize) throw HostError(path + ": MIDI file too large");
    }
    std::string error;
    std::optional<MidiFile> file = parseMidiFile(bytes.data(), bytes.size(), &error);
    if (!file) throw HostError(path + ": " + error);
    return *file;
}

}  // namespace host
