// The Standard MIDI File reader: timing through the tempo map, both formats, running status,
// the messages it keeps, and refusal of files that break the format.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/MidiFile.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put32(Bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}

void putVar(Bytes& b, uint32_t v) {
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = static_cast<uint8_t>(v & 0x7F);
        v >>= 7;
    } while (v);
    while (n--) b.push_back(static_cast<uint8_t>(groups[n] | (n ? 0x80 : 0)));
}

Bytes header(int format, int tracks, int division) {
    Bytes b = {'M', 'T', 'h', 'd'};
    put32(b, 6);
    for (int v : {format, tracks, division}) {
        b.push_back(static_cast<uint8_t>(v >> 8));
        b.push_back(static_cast<uint8_t>(v));
    }
    return b;
}

// A track chunk around the events (delta time and bytes each); an end-of-track is appended.
Bytes track(const std::vector<std::pair<uint32_t, Bytes>>& events, bool endOfTrack = true) {
    Bytes body;
    for (const auto& [delta, bytes] : events) {
        putVar(body, delta);
        body.insert(body.end(), bytes.begin(), bytes.end());
    }
    if (endOfTrack) body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
    Bytes b = {'M', 'T', 'r', 'k'};
    put32(b, static_cast<uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

const Bytes kTempo100 = {0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0};  // 600000 us per quarter: 100 bpm

TEST(MidiFile, Format0NotesAndBendTimedAt120BeatsPerMinute) {
    const Bytes file =
            join({header(0, 1, 480), track({{0, {0x90, 72, 100}},
                                            {480, {0x80, 72, 0}},
                                            {240, {0xE0, 0x00, 0x40}},
                                            {0, {0xB0, 7, 100}}})});  // control change: dropped
    std::string error;
    const auto midi = host::parseMidiFile(file.data(), file.size(), &error);
    ASSERT_TRUE(midi) << error;
    EXPECT_EQ(midi->format, 0);
    ASSERT_EQ(midi->messages.size(), 3u);
    EXPECT_DOUBLE_EQ(midi->messages[0].seconds, 0.0);
    EXPECT_DOUBLE_EQ(midi->messages[1].seconds, 0.5);
    EXPECT_DOUBLE_EQ(midi->messages[2].seconds, 0.75);
    EXPECT_EQ(midi->messages[1].bytes[0], 0x80);
    EXPECT_EQ(midi->messages[2].bytes[2], 0x40);
    EXPECT_FALSE(midi->tempo);
}

TEST(MidiFile, Format1TempoMapFromTheFirstTrackTimesTheOthers) {
    // Track 1: 100 bpm from 0, then 60 bpm after one quarter. Track 2: notes at 0, 1 and 2 quarters.
    const Bytes file =
            join({header(1, 2, 96),
                  track({{0, kTempo100},
                         {0, {0xFF, 0x58, 0x04, 3, 2, 24, 8}},
                         {96, {0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}}}),
                  track({{0, {0x90, 60, 90}}, {96, {62, 90}}, {96, {64, 0}}})});  // running status
    std::string error;
    const auto midi = host::parseMidiFile(file.data(), file.size(), &error);
    ASSERT_TRUE(midi) << error;
    EXPECT_EQ(midi->tracks, 2);
    ASSERT_TRUE(midi->tempo);
    EXPECT_NEAR(*midi->tempo, 100.0, 1e-9);
    ASSERT_TRUE(midi->meter);
    EXPECT_EQ(*midi->meter, std::make_pair(3, 4));
    ASSERT_EQ(midi->messages.size(), 3u);
    EXPECT_NEAR(midi->messages[0].seconds, 0.0, 1e-12);
    EXPECT_NEAR(midi->messages[1].seconds, 0.6, 1e-12);
    EXPECT_NEAR(midi->messages[2].seconds, 1.6, 1e-12);
    EXPECT_EQ(midi->messages[1].bytes[0], 0x90);
    EXPECT_EQ(midi->messages[1].bytes[1], 62);
    EXPECT_EQ(midi->messages[2].bytes[2], 0);
}

TEST(MidiFile, SkipsSysExMetaAndForeignChunksAndOrdersTracksStably) {
    Bytes foreign = {'X', 'F', 'I', 'H'};
    put32(foreign, 3);
    foreign.insert(foreign.end(), {1, 2, 3});
    const Bytes file = join({header(1, 2, 480), foreign,
                             track({{0, {0xF0, 0x03, 0x7E, 0x7F, 0xF7}},
                                    {0, {0xFF, 0x01, 0x02, 'h', 'i'}},
                                    {0, {0x91, 50, 1}}}),
                             track({{0, {0x92, 51, 1}}})});
    std::string error;
    const auto midi = host::parseMidiFile(file.data(), file.size(), &error);
    ASSERT_TRUE(midi) << error;
    ASSERT_EQ(midi->messages.size(), 2u);
    EXPECT_EQ(midi->messages[0].bytes[1], 50);  // same time: file order
    EXPECT_EQ(midi->messages[1].bytes[1], 51);
}

TEST(MidiFile, SmpteDivisionIsAbsoluteTime) {
    // 25 frames per second, 40 ticks per frame: 1000 ticks per second.
    const Bytes file = join({header(0, 1, 0xE728), track({{0, kTempo100}, {500, {0x90, 60, 1}}})});
    std::string error;
    const auto midi = host::parseMidiFile(file.data(), file.size(), &error);
    ASSERT_TRUE(midi) << error;
    ASSERT_EQ(midi->messages.size(), 1u);
    EXPECT_NEAR(midi->messages[0].seconds, 0.5, 1e-12);
}

TEST(MidiFile, RefusesMalformedFiles) {
    const Bytes good = join({header(0, 1, 480), track({{0, {0x90, 60, 1}}})});
    Bytes longTrack = good;
    longTrack[14 + 7] = 0x40;  // track length beyond the file
    const Bytes fiveByteDelta =
            join({header(0, 1, 480), [] {
                      Bytes b = {'M', 'T', 'r', 'k'};
                      put32(b, 8);
                      b.insert(b.end(), {0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 1});
                      return b;
                  }()});
    struct Case {
        const char* what;
        Bytes bytes;
        const char* reason;
    };
    const Case cases[] = {
            {"empty", {}, "not a Standard MIDI File"},
            {"other file", {'R', 'I', 'F', 'F', 0, 0, 0, 0}, "not a Standard MIDI File"},
            {"header cut", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0}, "header cut short"},
            {"format 2", join({header(2, 1, 480), track({})}), "format 2"},
            {"no tracks", header(1, 0, 480), "no tracks"},
            {"format 0 with two tracks", join({header(0, 2, 480), track({}), track({})}),
             "one track"},
            {"division zero", join({header(0, 1, 0), track({})}), "division"},
            {"bad SMPTE rate", join({header(0, 1, 0xE028), track({})}), "SMPTE"},
            {"missing track", header(1, 2, 480), "file ends"},
            {"track beyond the file", longTrack, "longer than the file"},
            {"running status without status", join({header(0, 1, 480), track({{0, {60, 1}}})}),
             "without a status"},
            {"event cut", join({header(0, 1, 480), track({{0, {0x90, 60}}}, false)}), "cut short"},
            {"data byte above 127", join({header(0, 1, 480), track({{0, {0x90, 0x80, 1}}})}),
             "above 127"},
            {"delta of five bytes", fiveByteDelta, "delta"},
            {"meta cut", join({header(0, 1, 480), track({{0, {0xFF, 0x01, 0x10, 'a'}}}, false)}),
             "meta event cut short"},
            {"sysex cut", join({header(0, 1, 480), track({{0, {0xF0, 0x10, 1}}}, false)}),
             "system exclusive"},
            {"tempo of zero", join({header(0, 1, 480), track({{0, {0xFF, 0x51, 0x03, 0, 0, 0}}})}),
             "tempo of zero"},
            {"tempo of two bytes",
             join({header(0, 1, 480), track({{0, {0xFF, 0x51, 0x02, 1, 1}}})}), "wrong length"},
            {"system message", join({header(0, 1, 480), track({{0, {0xF8}}})}),
             "unexpected system"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(host::parseMidiFile(c.bytes.data(), c.bytes.size(), &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
    std::string error;
    EXPECT_TRUE(host::parseMidiFile(good.data(), good.size(), &error)) << error;
    // Every cut of a valid file is either refused or read within its bytes.
    for (std::size_t n = 0; n < good.size(); ++n) {
        const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(host::parseMidiFile(cut.data(), cut.size(), &error)) << n;
    }
}

}  // namespace

namespace {

// Damaged files never make the reader read outside the data or fail other than by refusing:
// every byte of a valid file replaced by a few values, deterministically.
TEST(MidiFile, DamagedBytesAreReadWithinTheData) {
    const Bytes good =
            join({header(1, 2, 480), track({{0, kTempo100}, {0, {0xF0, 0x02, 0x01, 0xF7}}}),
                  track({{0, {0x90, 60, 90}},
                         {96, {62, 90}},
                         {0x3FFF, {0xE0, 1, 2}},
                         {0, {0x80, 60, 0}}})});
    int accepted = 0;
    for (std::size_t at = 0; at < good.size(); ++at)
        for (uint8_t value : {uint8_t{0x00}, uint8_t{0x7F}, uint8_t{0x80}, uint8_t{0xFF},
                              uint8_t{0xF0}, uint8_t{0x51}}) {
            Bytes damaged = good;
            damaged[at] = value;
            // An exact-size copy, so a read past the end is a read past the allocation.
            const std::unique_ptr<uint8_t[]> exact(new uint8_t[damaged.size()]);
            std::copy(damaged.begin(), damaged.end(), exact.get());
            std::string error;
            if (host::parseMidiFile(exact.get(), damaged.size(), &error))
                ++accepted;
            else
                EXPECT_FALSE(error.empty());
        }
    EXPECT_GT(accepted, 0);
}

}  // namespace

namespace {

// A note so far in the future that no 64-bit sample count reaches it (a quarter of 16.8 s, one
// tick a quarter, 43000 events of the largest delta time) is past the end of any render; one
// just after the start stays where it is.
TEST(MidiFile, SampleTimesSaturatePastEverySampleCount) {
    std::vector<std::pair<uint32_t, Bytes>> events = {{0, {0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF}},
                                                      {0, {0x90, 60, 90}}};
    for (int i = 0; i < 43000; ++i) events.push_back({0x0FFFFFFF, {0xFF, 0x01, 0x00}});
    events.push_back({0, {0x90, 72, 100}});
    const Bytes file = join({header(0, 1, 1), track(events)});
    std::string error;
    const auto midi = host::parseMidiFile(file.data(), file.size(), &error);
    ASSERT_TRUE(midi) << error;
    ASSERT_EQ(midi->messages.size(), 2u);
    const auto times = host::midiSampleTimes(*midi, 48000.0);
    ASSERT_EQ(times.size(), 2u);
    EXPECT_EQ(times[0].first, 0);
    EXPECT_EQ(times[1].first, host::kMidiNever);
    EXPECT_EQ(times[1].second.bytes[1], 72);
    struct Case {
        double seconds;
        int64_t samples;
    };
    for (const Case c : {Case{1.0, 48000}, Case{-0.5, 0}, Case{1e300, host::kMidiNever},
                         Case{2e14, host::kMidiNever}, Case{1.9e13, 912000000000000000}})
        EXPECT_EQ(host::midiSampleTime(c.seconds, 48000.0), c.samples) << c.seconds;
}

}  // namespace
