#pragma once
// The fuzz targets: one entry per parser of outside input. Each entry feeds the bytes to the
// parser as an attacker would hand them over and checks what holds for every input (the
// sanitizers check the rest): a refused input leaves the state it was given to exactly as it
// was, an accepted one writes back and reads again to the same thing.
//
// The same entries serve libFuzzer (fuzz/main/FuzzMain.cpp, one program per target) and the
// corpus replay of the unit tests. A broken invariant is reported on stderr and aborts, so
// both the fuzzer and the test see a crash with the reason beside it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

struct FuzzTarget {
    const char* name;  // also the folder of its seed corpus: fuzz/corpus/<name>/
    void (*run)(const std::uint8_t* data, std::size_t size);
};

// Every target, in a fixed order.
std::span<const FuzzTarget> fuzzTargets();

// Runs one input through the named target. False when there is no such target.
bool fuzzOne(std::string_view target, const std::uint8_t* data, std::size_t size);

// Prepares the process for the targets once (a private config home in a temporary folder, so no
// target reads or writes the user's preferences). Every entry calls it; calling it again does
// nothing.
void fuzzSetUpProcess();

// Names the input being run (a corpus file) in the report of a broken invariant.
void fuzzSetInputLabel(std::string_view label);

// Reports a broken invariant (with the input's label, when one was set) and aborts.
[[noreturn]] void fuzzFail(const char* target, const char* what);

// The individual entries.
void fuzzZipChunk(const std::uint8_t* data, std::size_t size);
void fuzzBankChunk(const std::uint8_t* data, std::size_t size);
void fuzzPresetChunk(const std::uint8_t* data, std::size_t size);
void fuzzCurveText(const std::uint8_t* data, std::size_t size);
void fuzzXml(const std::uint8_t* data, std::size_t size);
void fuzzPng(const std::uint8_t* data, std::size_t size);
void fuzzRegistry(const std::uint8_t* data, std::size_t size);
void fuzzAudioFile(const std::uint8_t* data, std::size_t size);
void fuzzMidiFile(const std::uint8_t* data, std::size_t size);
void fuzzParameterValue(const std::uint8_t* data, std::size_t size);
