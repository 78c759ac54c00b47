// The host's readers of outside input: Standard MIDI Files and the command's parameter values.
#include <cmath>
#include <string>
#include <string_view>

#include "core/ParameterIds.h"
#include "fuzz/FuzzTargets.h"
#include "host/MidiFile.h"
#include "host/ParameterValue.h"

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
