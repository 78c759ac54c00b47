#pragma once
// Standard MIDI Files (format 0 and 1; format 2 is refused): the note and pitch-bend messages of
// all tracks, timed in seconds through the file's tempo map, and the file's first tempo and meter.
// The file is outside input: every read is bounded by its chunk, lengths are checked, and a
// file that breaks the format is refused with a one-line reason; nothing is read past the data.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace host {

struct MidiMessage {
    double seconds = 0.0;  // from the start of the file
    uint8_t bytes[3] = {};
    uint8_t length = 0;  // 3 for notes and pitch bend
};

struct MidiFile {
    int format = 0;
    int tracks = 0;
    int division = 0;  // ticks per quarter note, or the raw SMPTE word (top bit set)
    std::vector<MidiMessage> messages;         // in time order (stable: file order within a time)
    std::optional<double> tempo;               // beats per minute of the first tempo event
    std::optional<std::pair<int, int>> meter;  // first time signature
};

// Limits: at most this many tracks and messages kept.
inline constexpr int kMaxMidiTracks = 1024;
inline constexpr std::size_t kMaxMidiMessages = std::size_t{1} << 22;

// A message's time in samples at sampleRate: rounded, never negative, and kMidiNever for a time
// no 64-bit sample count reaches (such an event lies past the end of any render, which drops it).
inline constexpr int64_t kMidiNever = INT64_MAX;
int64_t midiSampleTime(double seconds, double sampleRate);
// Every message of the file with its sample time, in the file's order.
std::vector<std::pair<int64_t, MidiMessage>> midiSampleTimes(const MidiFile& file,
                                                             double sampleRate);

// The parsed file, or none with the reason in *error.
std::optional<MidiFile> parseMidiFile(const uint8_t* data, std::size_t size, std::string* error);
// Reads and parses a file; throws HostError with the file name and reason.
MidiFile readMidiFile(const std::string& path);

}  // namespace host
