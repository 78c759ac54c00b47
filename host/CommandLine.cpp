#include "host/CommandLine.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "core/ParameterIdTable.h"
#include "core/ParameterIds.h"
#include "core/PlugBaseJSON.h"
#include "host/AudioFile.h"
#include "host/Bank.h"
#include "host/EditorCommand.h"
#include "host/Host.h"
#include "host/MidiFile.h"
#include "host/ParameterValue.h"
#include "host/Phrase.h"
#include "platform/win/SafeFile.h"

namespace host {

namespace {

// A command line that does not parse (exit 2).
class UsageError : public HostError {
public:
    using HostError::HostError;
};

// These limits bound the options and the input file. renderHelp quotes the block and tail limits
// as plain text, so a change here needs the same change there.
constexpr int kMaxBlock = 8192;
constexpr double kMaxTailSeconds = 60.0;
constexpr int kMinSampleRate = 8000;
constexpr int kMaxSampleRate = 384000;

struct RenderOptions {
    std::string input, output;
    std::optional<std::string> program;
    std::string bank, preset, state, saveState, sideChain, midi;
    std::vector<std::pair<std::string, ValueForm>> settings;
    std::optional<double> tempo;
    std::optional<std::pair<int, int>> meter;
    int block = 512;
    double tail = 0.0;
    bool bypass = false;
    bool quiet = false;
    bool compensate = true;
    SampleFormat bits = SampleFormat::Default;
};

struct InfoOptions {
    std::string bank, state;
    bool mono = false;
};

std::string moduleFrom(std::vector<std::string>& args, const std::string& fallback) {
    std::string module;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--module") {
            if (i + 1 >= args.size()) throw UsageError("--module needs a path");
            module = args[i + 1];
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                       args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            break;
        }
    }
    if (module.empty())
        if (const char* env = std::getenv("QUAVORINE_MODULE"); env && *env) module = env;
    if (module.empty()) module = fallback;
    if (module.empty()) throw HostError("no module: give --module PATH or set QUAVORINE_MODULE");
    return module;
}

// The value after an option.
const std::string& valueOf(const std::vector<std::string>& args, std::size_t& i) {
    if (i + 1 >= args.size()) throw UsageError(args[i] + " needs a value");
    return args[++i];
}

double numberOption(const std::string& option, const std::string& text, double lo, double hi) {
    const std::optional<double> v = parseNumber(text);
    if (!v && isHugeNumber(text))
        throw UsageError(option + ": " + text + " is out of range (" + formatFixed(lo, 0) + " to " +
                         formatFixed(hi, 0) + ")");
    if (!v) throw UsageError(option + ": '" + text + "' is not a number");
    if (*v < lo || *v > hi)
        throw UsageError(option + ": " + text + " is out of range (" + formatFixed(lo, 0) + " to " +
                         formatFixed(hi, 0) + ")");
    return *v;
}

RenderOptions parseRender(const std::vector<std::string>& args) {
    RenderOptions o;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-p" || a == "--program") {
            o.program = valueOf(args, i);
            if (o.program->empty()) throw UsageError(a + " needs a program number or name");
        } else if (a == "--bank")
            o.bank = valueOf(args, i);
        else if (a == "--preset")
            o.preset = valueOf(args, i);
        else if (a == "--state")
            o.state = valueOf(args, i);
        else if (a == "--save-state")
            o.saveState = valueOf(args, i);
        else if (a == "--sidechain")
            o.sideChain = valueOf(args, i);
        else if (a == "--midi")
            o.midi = valueOf(args, i);
        else if (a == "-s" || a == "--set")
            o.settings.emplace_back(valueOf(args, i), ValueForm::Normalized);
        else if (a == "--plain")
            o.settings.emplace_back(valueOf(args, i), ValueForm::Plain);
        else if (a == "--tempo")
            o.tempo = numberOption(a, valueOf(args, i), 1, 999);
        else if (a == "--meter") {
            const std::string& m = valueOf(args, i);
            const std::size_t slash = m.find('/');
            const std::optional<double> n = parseNumber(m.substr(0, slash));
            const std::optional<double> d =
                    slash == std::string::npos ? std::nullopt : parseNumber(m.substr(slash + 1));
            if (!n || !d || *n < 1 || *n > 64 || std::floor(*n) != *n ||
                (*d != 1 && *d != 2 && *d != 4 && *d != 8 && *d != 16 && *d != 32))
                throw UsageError("--meter: '" + m + "' is not a meter like 4/4 or 6/8");
            o.meter = std::make_pair(static_cast<int>(*n), static_cast<int>(*d));
        } else if (a == "--block") {
            const double block = numberOption(a, valueOf(args, i), 1, kMaxBlock);
            if (block != std::floor(block))
                throw UsageError("--block must be a whole number of samples");
            o.block = static_cast<int>(block);
        } else if (a == "--tail")
            o.tail = numberOption(a, valueOf(args, i), 0, kMaxTailSeconds);
        else if (a == "--bits") {
            const std::string& b = valueOf(args, i);
            if (b == "16")
                o.bits = SampleFormat::Pcm16;
            else if (b == "24")
                o.bits = SampleFormat::Pcm24;
            else if (b == "float" || b == "32f")
                o.bits = SampleFormat::Float;
            else
                throw UsageError("--bits: '" + b + "' (use 16, 24 or float)");
        } else if (a == "--bypass")
            o.bypass = true;
        else if (a == "--no-latency-compensation")
            o.compensate = false;
        else if (a == "-q" || a == "--quiet")
            o.quiet = true;
        else if (a.size() > 1 && a[0] == '-')
            throw UsageError("unknown option " + a + " (see quavorine render --help)");
        else
            positional.push_back(a);
    }
    if (positional.size() != 2)
        throw UsageError("render needs an input and an output file (see quavorine render --help)");
    o.input = positional[0];
    o.output = positional[1];
    if (!o.bank.empty() && !o.state.empty()) throw UsageError("give --bank or --state, not both");
    return o;
}

// Two paths that name the same file (through links or other spellings); false when either is
// not there yet and their absolute forms differ.
bool sameFile(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
    // Made absolute first: the canonical form of a relative name that does not exist yet stays
    // relative, so "./o.wav" and "o.wav" would not compare equal.
    const auto canonical = [&](const std::string& p) {
        std::error_code e;
        const fs::path absolute = fs::absolute(p, e);
        return fs::weakly_canonical(e ? fs::path(p) : absolute, e);
    };
    return canonical(a) == canonical(b);
}

// The length of the well-formed UTF-8 sequence at text[i] that encodes a character a terminal
// prints (U+00A0 and up: no C1 control, surrogate, overlong form or code point past U+10FFFF);
// 0 when the bytes there are no such sequence.
std::size_t printableUtf8Length(const std::string& text, std::size_t i) {
    const auto byte = [&](std::size_t k) {
        return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u;
    };
    const unsigned lead = byte(0);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4) return 0;
    unsigned codePoint = lead & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) return 0;
        codePoint = codePoint << 6 | (byte(k) & 0x3F);
    }
    static constexpr unsigned kSmallest[] = {0, 0, 0xA0, 0x800, 0x10000};
    if (codePoint < kSmallest[length] || codePoint > 0x10FFFF) return 0;
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return 0;
    return length;
}

// A program name as the terminal should show it: control characters (C0, DEL and the C1
// controls, which UTF-8 terminals act on as well), bytes that are not UTF-8, and the backslash
// that introduces the escapes are written byte by byte as \xNN, so a name from a file cannot
// drive the terminal; other characters, accented and non-Latin ones included, show as they are.
std::string escapedName(const std::string& name) {
    static const char hex[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < name.size();) {
        const auto b = static_cast<unsigned char>(name[i]);
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            text += name[i++];
        } else if (const std::size_t n = b >= 0x80 ? printableUtf8Length(name, i) : 0; n > 0) {
            text.append(name, i, n);
            i += n;
        } else {
            text += "\\x";
            text += hex[b >> 4];
            text += hex[b & 15];
            ++i;
        }
    }
    return text;
}

// The progress bar on a terminal's error stream. A render whose length is not known ahead (a
// stream whose header gives none) shows the seconds rendered instead. The line is ended when the
// bar goes, so an error message that follows starts a line of its own.
class Progress {
public:
    Progress(bool show, int64_t total, double rate, std::ostream& err)
        : show_(show && ::isatty(2)), total_(total), rate_(rate), err_(err) {}
    ~Progress() { finish(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void update(int64_t done) {
        if (!show_) return;
        if (total_ <= 0) {
            const auto seconds = static_cast<int64_t>(static_cast<double>(done) / rate_);
            if (seconds == last_) return;
            last_ = seconds;
            err_ << "\r" << seconds << " s" << std::flush;
            return;
        }
        const auto percent = static_cast<int>(std::min<int64_t>(done * 100 / total_, 100));
        if (percent == last_) return;
        last_ = percent;
        constexpr int kWidth = 40;
        const int filled = percent * kWidth / 100;
        err_ << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
             << std::string(static_cast<std::size_t>(kWidth - filled), ' ') << "] " << percent
             << " %" << std::flush;
    }
    void finish() {
        if (show_ && last_ >= 0) err_ << "\n" << std::flush;
        show_ = false;
    }

private:
    bool show_;
    int64_t total_;
    double rate_;
    std::ostream& err_;
    int64_t last_ = -1;
};

// Frames of the file read, rendered and written at a time: a whole number of the effect's
// blocks, so the effect sees the same block sizes as when the file was rendered whole.
constexpr int kStreamFrames = 8192;

int render(const RenderOptions& o, const std::string& modulePath, std::ostream& out,
           std::ostream& err) {
    checkAudioFileName(o.output, o.bits);
    // Outputs never replace an input or each other, and both must be writable before anything
    // is rendered.
    const std::pair<const std::string*, const char*> inputs[] = {
            {&o.input, "the input file"},   {&o.sideChain, "the side-chain file"},
            {&o.midi, "the MIDI file"},     {&o.bank, "the bank file"},
            {&o.preset, "the preset file"}, {&o.state, "the state file"},
    };
    const auto refuseInputs = [&](const std::string& output, const char* what) {
        for (const auto& [path, role] : inputs)
            if (!path->empty() && sameFile(*path, output))
                throw HostError(output + ": is " + role + "; give another name for the " + what);
    };
    refuseInputs(o.output, "output");
    if (!o.saveState.empty()) {
        if (sameFile(o.saveState, o.output))
            throw HostError(o.saveState + ": is also the output file; give another name");
        refuseInputs(o.saveState, "state");
        if (const win::WriteFault f = win::checkWriteTarget(o.saveState);
            f != win::WriteFault::None)
            throw HostError(o.saveState + ": " + win::writeFaultText(f));
    }
    if (const win::WriteFault f = win::checkWriteTarget(o.output); f != win::WriteFault::None)
        throw HostError(o.output + ": " + win::writeFaultText(f));
    AudioReader input(o.input);
    const int channels = input.channels();
    if (channels > 2)
        throw HostError(o.input + ": " + std::to_string(channels) +
                        " channels; the effect takes mono or stereo files");
    if (input.sampleRate() < kMinSampleRate || input.sampleRate() > kMaxSampleRate)
        throw HostError(o.input + ": sample rate " + std::to_string(input.sampleRate()) +
                        " Hz is not supported (" + std::to_string(kMinSampleRate) + " to " +
                        std::to_string(kMaxSampleRate) + " Hz)");
    const double rate = input.sampleRate();
    const auto tailFrames = static_cast<int64_t>(std::llround(o.tail * rate));

    std::optional<AudioReader> side;
    if (!o.sideChain.empty()) {
        side.emplace(o.sideChain);
        if (side->sampleRate() != input.sampleRate())
            throw HostError(o.sideChain + ": sample rate " + std::to_string(side->sampleRate()) +
                            " Hz differs from the input's " + std::to_string(input.sampleRate()) +
                            " Hz");
    }
    std::optional<MidiFile> midi;
    if (!o.midi.empty()) midi = readMidiFile(o.midi);

    // Settings are checked before anything is loaded.
    const std::vector<ParameterSetting> settings = parseParameterSettings(o.settings);
    // Each document is read and parsed once here (a bounded parse that names what is wrong with
    // a file that is no document at all); what it holds the effect decides when it loads it.
    Bytes stateBytes;
    JsonTree preset;
    if (!o.state.empty()) checkBank(stateBytes = readFileBytes(o.state), o.state);
    if (!o.bank.empty()) checkBank(stateBytes = readFileBytes(o.bank), o.bank);
    if (!o.preset.empty()) preset = readPreset(readFileBytes(o.preset), o.preset);

    Module module(modulePath);
    if (stateBytes.empty()) reportRefusedDefaultBank(module.path(), err);
    Instance instance(module, channels == 1 ? AAX_eStemFormat_Mono : AAX_eStemFormat_Stereo,
                      static_cast<AAX_CSampleRate>(rate));
    if (!stateBytes.empty()) loadBank(instance, stateBytes, o.state.empty() ? o.bank : o.state);
    int program = 0;
    if (o.program) program = findProgram(programNames(instance.saveState()), *o.program);
    if (preset)
        loadBank(instance, bankWithPreset(instance.saveState(), preset.get(), program), o.preset);
    // The host plays a program by making it the current one: copied over program 1, which the
    // load then applies whole (values, curves, editor values).
    if (program != 0)
        loadBank(instance, bankWithProgramFirst(instance.saveState(), program),
                 "program " + std::to_string(program + 1));
    for (const ParameterSetting& s : settings) {
        const AAX_Result r = instance.setParameter(s.index, s.normalized);
        if (r != AAX_SUCCESS)
            throw HostError(std::string("the effect refused ") + documentKeyOf(s.index));
    }
    if (o.bypass) {
        AAX_CString bypassID;
        instance.parameters().GetMasterBypassParameter(&bypassID);
        if (instance.parameters().UpdateParameterNormalizedValue(
                    bypassID.Get(), 1.0, AAX_eUpdateSource_Parameter) != AAX_SUCCESS)
            throw HostError("the effect has no master bypass");
        module.pumpMessages();
    }

    HostTransport& transport = instance.transport();
    transport.tempo = o.tempo.value_or(midi && midi->tempo ? *midi->tempo : 120.0);
    const std::pair<int, int> meter =
            o.meter.value_or(midi && midi->meter ? *midi->meter : std::make_pair(4, 4));
    transport.numerator = meter.first;
    transport.denominator = meter.second;
    transport.playing = true;

    instance.settle();
    const int64_t latency = o.compensate ? instance.controller().latency() : 0;
    const int block = o.block;
    const int stream = block * std::max(1, kStreamFrames / block);
    const auto streamSize = static_cast<std::size_t>(stream);
    // The effect renders in place: each piece's output replaces its input.
    std::vector<float> buffers(streamSize * static_cast<std::size_t>(channels + 1));
    float* inPointers[2] = {};
    for (int c = 0; c < channels; ++c)
        inPointers[c] = buffers.data() + streamSize * static_cast<std::size_t>(c);
    float* const* const outPointers = inPointers;
    float* const sideBuffer = buffers.data() + streamSize * static_cast<std::size_t>(channels);

    // MIDI messages at their sample positions (in time order, as the file reader gives them).
    // Those past the render's end are never reached.
    const std::vector<std::pair<int64_t, MidiMessage>> events =
            midi ? midiSampleTimes(*midi, rate) : std::vector<std::pair<int64_t, MidiMessage>>{};
    std::size_t nextEvent = 0;
    std::vector<AAX_CMidiPacket> packets;
    packets.reserve(64);

    // Both outputs go to temporary files made now; they take their names only when both are
    // complete, so a failed state leaves no audio behind and the other way round.
    AudioWriter output(o.output, channels, input.sampleRate(), o.bits,
                       input.claimedFrames() == AudioReader::kUnknownLength
                               ? AudioWriter::kUnknownLength
                               : input.claimedFrames() + tailFrames);
    std::optional<win::PendingFile> stateFile;
    if (!o.saveState.empty()) {
        stateFile.emplace(o.saveState);
        if (!stateFile->ok())
            throw HostError(o.saveState + ": " + win::writeFaultText(stateFile->fault()));
    }
    // The output is the input plus the tail; the effect runs latency frames longer, whose first
    // latency frames of output are dropped. The input's length is known once its data ends.
    int64_t frames = -1, total = -1, renderFrames = -1;
    Progress progress(!o.quiet,
                      input.claimedFrames() == AudioReader::kUnknownLength
                              ? -1
                              : input.claimedFrames() + tailFrames + latency,
                      rate, err);
    for (int64_t pos = 0; renderFrames < 0 || pos < renderFrames;) {
        int64_t got = 0;
        if (frames < 0) {
            got = input.read(inPointers, stream);
            if (got < stream) {
                frames = pos + got;
                total = frames + tailFrames;
                renderFrames = total + latency;
            }
        }
        const int64_t n = renderFrames < 0 ? stream : std::min<int64_t>(stream, renderFrames - pos);
        for (int c = 0; c < channels; ++c) std::fill(inPointers[c] + got, inPointers[c] + n, 0.0f);
        if (side) {
            // The side-chain runs beside the input and its tail, silent after its own end.
            const int64_t wanted = total < 0 ? n : std::clamp<int64_t>(total - pos, 0, n);
            const int64_t sideGot = side->finished() ? 0 : side->readMixed(sideBuffer, wanted);
            std::fill(sideBuffer + sideGot, sideBuffer + n, 0.0f);
        }
        for (int64_t at = 0; at < n; at += block) {
            const auto length = static_cast<int32_t>(std::min<int64_t>(block, n - at));
            const int64_t start = pos + at;
            packets.clear();
            while (nextEvent < events.size() && events[nextEvent].first < start + length) {
                AAX_CMidiPacket p;
                p.mTimestamp = static_cast<uint32_t>(
                        std::max<int64_t>(events[nextEvent].first - start, 0));
                p.mLength = events[nextEvent].second.length;
                for (int b = 0; b < 3; ++b) p.mData[b] = events[nextEvent].second.bytes[b];
                packets.push_back(p);
                ++nextEvent;
            }
            float* in[2] = {};
            float* outs[2] = {};
            for (int c = 0; c < channels; ++c) {
                in[c] = inPointers[c] + at;
                outs[c] = outPointers[c] + at;
            }
            instance.render(in, outs, length, side ? sideBuffer + at : nullptr, packets);
        }
        // Output frame pos + i - latency, kept when it falls inside the output.
        const int64_t first = std::clamp<int64_t>(latency - pos, 0, n);
        const int64_t last = total < 0 ? n : std::clamp<int64_t>(total + latency - pos, first, n);
        const float* kept[2] = {};
        for (int c = 0; c < channels; ++c) kept[c] = outPointers[c] + first;
        output.write(kept, last - first);
        pos += n;
        progress.update(pos);
    }
    progress.finish();

    output.finish();
    if (stateFile) {
        const Bytes state = instance.saveState();
        if (state.empty()) throw HostError(o.saveState + ": the effect gave no state");
        stateFile->write(state.data(), state.size());
    }
    // Both outputs take their names together, or neither does.
    output.commit(stateFile ? &*stateFile : nullptr);
    if (!o.quiet)
        out << "wrote " << o.output << " (" << total << " frames, " << channels
            << (channels == 1 ? " channel, " : " channels, ") << input.sampleRate() << " Hz)\n";
    return 0;
}

std::string stemText(int32_t stem) {
    if (stem == AAX_eStemFormat_Mono) return "mono";
    if (stem == AAX_eStemFormat_Stereo) return "stereo";
    return "stem " + std::to_string(stem);
}

int info(const InfoOptions& o, const std::string& modulePath, std::ostream& out,
         std::ostream& err) {
    Bytes stateBytes;
    if (!o.state.empty()) checkBank(stateBytes = readFileBytes(o.state), o.state);
    if (!o.bank.empty()) checkBank(stateBytes = readFileBytes(o.bank), o.bank);
    Module module(modulePath);
    if (stateBytes.empty()) reportRefusedDefaultBank(module.path(), err);
    const AAX_CollectionRecord& d = module.description();
    const AAX_EffectRecord& e = module.effect();
    out << "module     " << module.path() << "\n";
    out << "effect     " << (e.names.empty() ? std::string("?") : e.names[0]) << " ("
        << e.identifier << ")\n";
    out << "maker      " << d.manufacturerName;
    for (const std::string& p : d.packageNames) out << ", package " << p;
    out << ", version " << d.packageVersion << "\n";
    out << "category   " << e.categories << "\n";
    for (const AAX_ComponentRecord& c : e.components) {
        const int32_t stem =
                c.properties ? c.properties->find(AAX_eProperty_InputStemFormat).value_or(0) : 0;
        out << "component  " << stemText(stem);
        if (c.properties) {
            if (auto id = c.properties->find(AAX_eProperty_PlugInID_Native))
                out << ", native " << fourCCText(static_cast<AAX_CTypeID>(*id));
            if (auto id = c.properties->find(AAX_eProperty_PlugInID_AudioSuite))
                out << ", AudioSuite " << fourCCText(static_cast<AAX_CTypeID>(*id));
            if (c.properties->find(AAX_eProperty_SupportsSideChainInput).value_or(0))
                out << ", side-chain input";
        }
        out << ", " << c.fields.size() << " fields\n";
    }
    out << "procedures";
    for (const AAX_ProcRecord& p : e.procs)
        out << " "
            << (p.id == AAX_eProcPtrID_Create_EffectParameters ? "parameters"
                : p.id == AAX_eProcPtrID_Create_EffectGUI      ? "GUI"
                                                               : std::to_string(p.id));
    out << "\n";
    for (const AAX_ResourceRecord& r : e.resources) out << "resource   " << r.name << "\n";
    out << "meters    ";
    for (const AAX_MeterRecord& m : e.meters)
        out << " " << fourCCText(m.id) << " \"" << m.name << "\"";
    out << "\n";

    Instance instance(module, o.mono ? AAX_eStemFormat_Mono : AAX_eStemFormat_Stereo, 48000.0f);
    if (!stateBytes.empty()) loadBank(instance, stateBytes, o.state.empty() ? o.bank : o.state);
    AAX_IEffectParameters& p = instance.parameters();
    const int32_t count = instance.parameterCount();
    out << "\nparameters (" << count
        << "): index, host id, identifier, name, steps, default and its display\n";
    for (int32_t i = 0; i < count; ++i) {
        const std::string id = instance.parameterID(i);
        AAX_CString name, text;
        int32_t steps = 0;
        double def = 0.0;
        p.GetParameterName(id.c_str(), &name);
        p.GetParameterNumberOfSteps(id.c_str(), &steps);
        p.GetParameterDefaultNormalizedValue(id.c_str(), &def);
        p.GetParameterStringFromValue(id.c_str(), def, AAX_DEFAULT_STRING_LENGTH, &text);
        const char* identifier = i < kNumParams ? documentKeyOf(i) : nullptr;
        out << (i < 10    ? "  "
                : i < 100 ? " "
                          : "")
            << i << "  \"" << printableIdentifier(id) << "\"  " << (identifier ? identifier : "-")
            << "  \"" << name.StdString() << "\"  " << steps << " steps  " << formatFixed(def, 6)
            << "  " << text.StdString() << "\n";
    }
    const std::vector<std::string> names = programNames(instance.saveState());
    out << "\nprograms of the loaded bank";
    if (!o.bank.empty() || !o.state.empty())
        out << " (" << (o.bank.empty() ? o.state : o.bank) << ")";
    out << ":\n";
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] != "-")
            out << (i + 1 < 10 ? " " : "") << i + 1 << "  " << escapedName(names[i]) << "\n";
    return 0;
}

InfoOptions parseInfo(const std::vector<std::string>& args) {
    InfoOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--bank")
            o.bank = valueOf(args, i);
        else if (a == "--state")
            o.state = valueOf(args, i);
        else if (a == "--mono")
            o.mono = true;
        else
            throw UsageError("unknown argument " + a + " (see quavorine info --help)");
    }
    if (!o.bank.empty() && !o.state.empty()) throw UsageError("give --bank or --state, not both");
    return o;
}

int phrase(const std::vector<std::string>& args, std::ostream& out) {
    std::string audio, midi;
    int rate = 48000;
    bool mono = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--midi")
            midi = valueOf(args, i);
        else if (args[i] == "--mono")
            mono = true;
        else if (const std::string& option = args[i]; option == "--rate")
            rate = static_cast<int>(numberOption(option, valueOf(args, i), 8000, 192000));
        else if (args[i].size() > 1 && args[i][0] == '-')
            throw UsageError("unknown option " + args[i] + " (see quavorine phrase --help)");
        else if (audio.empty())
            audio = args[i];
        else
            throw UsageError("phrase takes one output file (see quavorine phrase --help)");
    }
    if (audio.empty())
        throw UsageError("phrase needs an output file (see quavorine phrase --help)");
    checkAudioFileName(audio);
    if (!midi.empty() && sameFile(audio, midi))
        throw HostError(midi + ": is also the audio file; give another name for the MIDI file");
    AudioData phraseAudio = makePhrase(rate);
    if (mono) {
        for (std::size_t i = 0; i < phraseAudio.channels[0].size(); ++i)
            phraseAudio.channels[0][i] =
                    0.5f * (phraseAudio.channels[0][i] + phraseAudio.channels[1][i]);
        phraseAudio.channels.resize(1);
    }
    // The audio and the MIDI file take their names together, or neither does.
    AudioWriter writer(audio, static_cast<int>(phraseAudio.channels.size()), phraseAudio.sampleRate,
                       SampleFormat::Default, phraseAudio.frames());
    std::optional<win::PendingFile> midiFile;
    if (!midi.empty()) {
        midiFile.emplace(midi);
        if (!midiFile->ok()) throw HostError(midi + ": " + win::writeFaultText(midiFile->fault()));
        const std::vector<uint8_t> bytes = makePhraseMidi();
        midiFile->write(bytes.data(), bytes.size());
    }
    std::vector<const float*> pointers;
    for (const std::vector<float>& c : phraseAudio.channels) pointers.push_back(c.data());
    writer.write(pointers.data(), phraseAudio.frames());
    writer.commit(midiFile ? &*midiFile : nullptr);
    out << "wrote " << audio << "\n";
    if (midiFile) out << "wrote " << midi << "\n";
    return 0;
}

bool wantsHelp(const std::vector<std::string>& args) {
    return std::any_of(args.begin(), args.end(),
                       [](const std::string& a) { return a == "-h" || a == "--help"; });
}

}  // namespace

std::string generalHelp() {
    return "usage: quavorine COMMAND [OPTIONS]\n"
           "\n"
           "Quavorine, a creative pitch shifter, as a command: it loads the effect module like a\n"
           "host, feeds it an audio file and writes the result.\n"
           "\n"
           "commands:\n"
           "  render IN OUT    render the audio file IN through the effect into OUT\n"
           "  info             show the module's description, its parameters and the programs of\n"
           "                   the loaded bank\n"
           "  validate [MODULE] check the module as a strict host does (quavorine validate "
           "--help)\n"
           "  editor           open the effect's editor in a window (needs a display)\n"
           "  editor --png F   draw the effect's editor into a PNG file, without a display\n"
           "  phrase OUT       write a short generated test phrase (melody, kick, clicks) to try\n"
           "                   the effect on\n"
           "  help [COMMAND]   show this text, or the options of a command\n"
           "\n"
           "common options:\n"
           "  --module PATH    the effect module (Quavorine.aaxplugin/Quavorine.so); default: the\n"
           "                   environment variable QUAVORINE_MODULE, else the one beside this\n"
           "                   program or in its build tree\n"
           "  -h, --help       help\n"
           "\n"
           "examples:\n"
           "  quavorine render voice.wav voice-up.wav --program \"Octave Up\"\n"
           "  quavorine render drums.flac out.flac --set kDelay=250ms --set kFeedback=60% --tail "
           "3\n"
           "  quavorine info\n";
}

std::string renderHelp() {
    return "usage: quavorine render IN OUT [OPTIONS]\n"
           "\n"
           "Renders IN (WAV, AIFF, FLAC, ...) through the effect into OUT (.wav, .aiff or .flac).\n"
           "Mono files go through the mono component, stereo files through the stereo one. OUT "
           "has\n"
           "the length of IN plus the tail, aligned with IN (the effect's latency is "
           "compensated).\n"
           "OUT (and the --save-state file) go to temporary files renamed together when both\n"
           "are complete, so a failed render leaves nothing and replaces nothing.\n"
           "\n"
           "the effect's state (applied in this order):\n"
           "  --state FILE        load a saved state (as written by --save-state)\n"
           "  --bank FILE         load a bank file (.qvb) in place of the factory bank\n"
           "  -p, --program P     the program to play: its number (1..64) or its name; it is\n"
           "                      copied over program 1, the current one (so a saved state holds\n"
           "                      it there too)\n"
           "  --preset FILE       load a preset file (.qvi) into that program\n"
           "  -s, --set NAME=V    set a parameter by its identifier (see quavorine info):\n"
           "                        kWetDry=0.5         a normalised value 0..1\n"
           "                        kWetDry=50%         a plain value with its unit (%, ms, s, "
           "Hz,\n"
           "                        kFreq=2.5kHz        kHz, dB, deg)\n"
           "                        kStereoMode=Dual    a choice of the parameter, On or Off\n"
           "                        kQ=2.5p             a plain value without unit ('p')\n"
           "  --plain NAME=V      the same, with bare numbers read as plain values (kMode=4)\n"
           "  --bypass            switch the master bypass on\n"
           "  --save-state FILE   after the render, write the effect's state into FILE\n"
           "\n"
           "inputs beside the audio:\n"
           "  --sidechain FILE    a side-chain signal for the envelope follower (same sample "
           "rate;\n"
           "                      its channels are mixed)\n"
           "  --midi FILE         a Standard MIDI File (format 0 or 1): its notes and pitch bend\n"
           "                      reach the effect at their times (note 72 transposes up an "
           "octave\n"
           "                      while MIDI is enabled)\n"
           "  --tempo BPM         the transport's tempo (default: the MIDI file's, else 120)\n"
           "  --meter N/D         the transport's meter (default: the MIDI file's, else 4/4)\n"
           "\n"
           "rendering:\n"
           "  --tail SECONDS      render this much longer to let delays ring out (0 to 60, default "
           "0)\n"
           "  --block N           block size in samples, 1..8192 (default 512)\n"
           "  --bits 16|24|float  sample format of OUT (default float for WAV and AIFF, 24 for "
           "FLAC)\n"
           "  --no-latency-compensation   keep the effect's latency in OUT\n"
           "  -q, --quiet         no progress bar and no summary line\n";
}

std::string phraseHelp() {
    return "usage: quavorine phrase OUT [--midi FILE] [--mono] [--rate HZ]\n"
           "\n"
           "Writes a generated test phrase into OUT (.wav, .aiff or .flac): two bars at 120 beats\n"
           "per minute of a sawtooth melody over a kick and a click track, stereo, 4 seconds.\n"
           "\n"
           "  --midi FILE   also write a Standard MIDI File of transposition notes for it (72, "
           "67,\n"
           "                60, 55: up an octave, up a fifth, none, down a fourth), for\n"
           "                quavorine render ... --program \"MIDI Transpose\" --midi FILE\n"
           "  --mono        one channel (the two mixed)\n"
           "  --rate HZ     sample rate (default 48000)\n";
}

std::string infoHelp() {
    return "usage: quavorine info [OPTIONS]\n"
           "\n"
           "Shows the module's description (effect, maker, components, meters), every parameter "
           "with\n"
           "its host identifier, its identifier for --set, its name, step count, default and how "
           "the\n"
           "default reads, and the programs of the loaded bank (the factory bank unless given).\n"
           "\n"
           "  --bank FILE   list the programs of this bank file\n"
           "  --state FILE  list the programs of this saved state\n"
           "  --mono        describe the parameters of a mono instance\n"
           "  --module PATH the effect module\n";
}

int runCommandLine(const std::vector<std::string>& arguments, const std::string& defaultModule,
                   std::ostream& out, std::ostream& err) {
    try {
        std::vector<std::string> args = arguments;
        if (args.empty()) {
            err << generalHelp();
            return 2;
        }
        const std::string command = args[0];
        args.erase(args.begin());
        if (command == "-h" || command == "--help" || command == "help") {
            if (!args.empty() && args[0] == "render")
                out << renderHelp();
            else if (!args.empty() && args[0] == "phrase")
                out << phraseHelp();
            else if (!args.empty() && args[0] == "info")
                out << infoHelp();
            else if (!args.empty() && args[0] == "editor")
                out << editorHelp();
            else
                out << generalHelp();
            return 0;
        }
        if (command == "render") {
            if (wantsHelp(args)) {
                out << renderHelp();
                return 0;
            }
            const std::string module = moduleFrom(args, defaultModule);
            return render(parseRender(args), module, out, err);
        }
        if (command == "info") {
            if (wantsHelp(args)) {
                out << infoHelp();
                return 0;
            }
            const std::string module = moduleFrom(args, defaultModule);
            return info(parseInfo(args), module, out, err);
        }
        if (command == "editor") {
            if (wantsHelp(args)) {
                out << editorHelp();
                return 0;
            }
            const std::string module = moduleFrom(args, defaultModule);
            return editorCommand(args, module, out, err);
        }
        if (command == "phrase") {
            if (wantsHelp(args)) {
                out << phraseHelp();
                return 0;
            }
            return phrase(args, out);
        }
        throw UsageError("unknown command '" + command + "' (see quavorine --help)");
    } catch (const UsageError& e) {
        err << "quavorine: " << e.what() << "\n";
        return 2;
    } catch (const HostError& e) {
        err << "quavorine: " << e.what() << "\n";
        return 1;
    } catch (const std::bad_alloc&) {
        err << "quavorine: out of memory\n";
        return 1;
    } catch (const std::exception& e) {
        err << "quavorine: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace host
