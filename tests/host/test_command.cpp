// The quavorine command end to end: it runs as its own process on files, like a user runs it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "core/ParameterIds.h"
#include "core/ZipChunk.h"
#include "host/AudioFile.h"
#include "host/Bank.h"
#include "host/Host.h"
#include "host/MidiFile.h"
#include "tests/host/HostTestSupport.h"

// POSIX leaves this declaration to the program. run passes environ to the child, which is how the
// child receives QUAVORINE_MODULE and the QUAVORINE_CONFIG_HOME that the fixture points into its
// temporary folder.
extern char** environ;

namespace {

struct Result {
    int status = -1;  // exit code; -1 when it did not exit normally (a crash)
    std::string out, err;
    long peakKilobytes = 0;  // the process's peak resident memory
};

class Command : public HostFolder {
protected:
    Result run(std::vector<std::string> args) { return finish(start(std::move(args))); }
    // Starts the command; finish waits for it. -1 when it could not be started.
    pid_t start(std::vector<std::string> args) {
        args.insert(args.begin(), QUAVORINE_COMMAND);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, file("stdout.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, file("stderr.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::setenv("QUAVORINE_MODULE", QUAVORINE_MODULE_PATH, 1);
        pid_t pid = 0;
        // The child inherits the file-size limit (ulimit -f); this process gets its own back.
        struct rlimit limit {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        struct rlimit child = limit;
        if (fileSizeLimit_) child.rlim_cur = *fileSizeLimit_;
        ::setrlimit(RLIMIT_FSIZE, &child);
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        posix_spawn_file_actions_destroy(&actions);
        return spawned == 0 ? pid : -1;
    }
    Result finish(pid_t pid) {
        Result r;
        if (pid > 0) {
            int status = 0;
            struct rusage usage {};
            ::wait4(pid, &status, 0, &usage);
            r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            r.peakKilobytes = usage.ru_maxrss;
        }
        r.out = slurp(file("stdout.txt"));
        r.err = slurp(file("stderr.txt"));
        return r;
    }
    static std::string slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::optional<rlim_t> fileSizeLimit_;  // the child's, in bytes
    // Renders and reads the result; fails the test when the command does not succeed.
    host::AudioData render(const std::string& in, const std::string& out,
                           std::vector<std::string> options) {
        std::vector<std::string> args = {"render", in, out, "--quiet"};
        args.insert(args.end(), options.begin(), options.end());
        const Result r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        if (r.status != 0) return {};
        return host::readAudioFile(out);
    }
};

TEST_F(Command, HelpTeachesTheCommands) {
    const Result general = run({"--help"});
    EXPECT_EQ(general.status, 0);
    EXPECT_NE(general.out.find("render IN OUT"), std::string::npos);
    const Result help = run({"render", "--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--program", "--bank", "--preset", "--state", "--set", "--sidechain",
                               "--midi", "--tempo", "--meter", "--block", "--tail", "--save-state"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    EXPECT_EQ(run({}).status, 2);
}

TEST_F(Command, InfoListsParametersAndFactoryPrograms) {
    const Result r = run({"info"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* text :
         {"Quavorine", "Brindlex", "mono", "stereo", "kPitchShift", "\"!dd \"", "401 steps",
          "\"MasterBypassID\"", "22.0 kHz", "Octave Up", "MIDI Transpose"})
        EXPECT_NE(r.out.find(text), std::string::npos) << text;
}

TEST_F(Command, RenderedFileHasTheInputLengthPlusTheTail) {
    host::writeAudioFile(file("in.wav"), sine(2, 220.0, 10000, 44100));
    const host::AudioData out =
            render(file("in.wav"), file("out.flac"), {"--tail", "0.5", "--block", "300"});
    ASSERT_EQ(out.channels.size(), 2u);
    EXPECT_EQ(out.sampleRate, 44100);
    EXPECT_EQ(out.frames(), 10000 + 22050);
    EXPECT_EQ(render(file("in.wav"), file("out.aiff"), {"--program", "2", "--bits", "16"}).frames(),
              10000);
    host::writeAudioFile(file("mono.wav"), sine(1, 220.0, 777));
    EXPECT_EQ(render(file("mono.wav"), file("mono-out.wav"), {}).frames(), 777);
}

TEST_F(Command, BypassRenderIsBitExact) {
    for (int channels : {1, 2}) {
        host::writeAudioFile(file("in.wav"), sine(channels, 330.0, 9000),
                             host::SampleFormat::Pcm24);
        const host::AudioData in = host::readAudioFile(file("in.wav"));
        const host::AudioData out =
                render(file("in.wav"), file("out.wav"), {"--bypass", "--block", "333"});
        ASSERT_EQ(out.channels.size(), in.channels.size());
        for (std::size_t c = 0; c < in.channels.size(); ++c)
            EXPECT_EQ(out.channels[c], in.channels[c]) << channels;
    }
}

TEST_F(Command, StateSavedAfterARenderGivesTheSameOutputAgain) {
    host::writeAudioFile(file("in.wav"), sine(2, 300.0, 12000));
    const host::AudioData first =
            render(file("in.wav"), file("a.wav"),
                   {"--program", "Bit Delay", "--set", "kFeedback=70%", "--plain", "kStereoMode=2",
                    "--save-state", file("state.qvb")});
    ASSERT_NO_THROW(host::checkBank(host::readFileBytes(file("state.qvb")), "state"));
    const host::AudioData second =
            render(file("in.wav"), file("b.wav"), {"--state", file("state.qvb")});
    ASSERT_EQ(first.channels.size(), 2u);
    EXPECT_EQ(first.channels, second.channels);
    const Result info = run({"info", "--state", file("state.qvb")});
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("Bit Delay"), std::string::npos);
}

TEST_F(Command, BadInputIsOneLineAndANonZeroExitAndNoFile) {
    host::writeAudioFile(file("in.wav"), sine(2, 300.0, 1000));
    host::writeAudioFile(file("three.wav"), sine(3, 300.0, 100));
    host::writeAudioFile(file("other-rate.wav"), sine(1, 300.0, 100, 44100));
    host::writeAudioFile(file("slow.wav"), sine(1, 30.0, 100, 1000));
    std::ofstream(file("text.wav")) << "this is no audio\n";
    std::ofstream(file("bank.qvb"), std::ios::binary) << std::string("ZIP \x01\x02\x03 broken", 14);
    std::ofstream(file("plain.qvb")) << "{\"presets\": 3}";
    std::ofstream(file("song.mid"), std::ios::binary)
            << std::string("MThd\0\0\0\6\0\2\0\1\1\xe0", 14);
    std::ofstream(file("trailing.qvb")) << R"({"presets": [{"name": "A"}]} and more)";
    // Small files that would cost gigabytes: millions of zeros in a valid bank, compressed.
    auto bankOfZeros = [&](const char* name, std::size_t zeros) {
        std::string text = R"({"presets": [{"name": "A", "x": [0)";
        for (std::size_t i = 1; i < zeros; ++i) text += ",0";
        const std::vector<uint8_t> bytes = encodeZipChunk(text + "]}]}");
        std::ofstream(file(name), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
    };
    bankOfZeros("bomb.qvb", std::size_t{3} << 20);
    bankOfZeros("many.qvb", 200000);
    ASSERT_EQ(::mkfifo(file("pipe.wav").c_str(), 0600), 0);
    const std::string in = file("in.wav"), out = file("out.wav");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
            {{"render", file("missing.wav"), out}, "no such file"},
            {{"render", file("text.wav"), out}, "not an audio file"},
            {{"render", folder_.string(), out}, "is a folder"},
            {{"render", file("three.wav"), out}, "3 channels"},
            {{"render", file("slow.wav"), out}, "1000 Hz is not supported"},
            {{"render", in, out, "--tail", "61"}, "out of range"},
            {{"render", in, out, "--tail", "1e400"}, "1e400 is out of range (0 to 60)"},
            {{"render", in, file("out.mp3")}, "unknown output format"},
            {{"render", in, file("out.flac"), "--bits", "float"}, "FLAC cannot hold float"},
            {{"render", in, out, "--set", "kNoSuch=1"}, "unknown parameter 'kNoSuch'"},
            {{"render", in, out, "--set", "kWetDry=3"}, "out of range"},
            {{"render", in, out, "--set", "kDelay=5000ms"}, "out of range"},
            {{"render", in, out, "--plain", "kMode=4.5"}, "kMode: 4.5000 is not a whole step"},
            {{"render", in, out, "--set", "kMode=4.5p"}, "kMode: 4.5000 is not a whole step"},
            {{"render", in, out, "--bank", file("bank.qvb")}, "not a Quavorine bank"},
            {{"render", in, out, "--state", file("plain.qvb")}, "not a Quavorine bank"},
            {{"render", in, out, "--bank", file("trailing.qvb")}, "no valid JSON inside"},
            {{"render", in, out, "--bank", file("bomb.qvb")}, "too large"},
            {{"render", in, out, "--bank", file("many.qvb")}, "too many values"},
            // The output named again in another spelling (relative to the working folder) is
            // still the output: the state would overwrite it.
            {{"render", in, out, "--save-state", std::filesystem::relative(out).string()},
             "is also the output file"},
            {{"render", in, std::filesystem::relative(out).string(), "--save-state", out},
             "is also the output file"},
            {{"render", in, out, "--save-state", file("no-folder/s.qvb")}, "folder does not exist"},
            {{"render", in, file(std::string(300, 'o') + ".wav")}, "name is too long"},
            {{"render", in, out, "--save-state", file(std::string(300, 's'))}, "name is too long"},
            {{"render", in, out, "--midi", folder_.string()}, "is a folder, not a MIDI file"},
            {{"render", in, out, "--midi", file("none.mid")}, "none.mid: no such file"},
            {{"phrase", out, "--rate", "1"}, "--rate: 1 is out of range"},
            {{"render", in, out, "--save-state", "/dev/null"}, "not a regular file"},
            {{"render", in, out, "--save-state", folder_.string()}, "not a regular file"},
            {{"render", in, out, "--save-state", file("pipe.wav")}, "not a regular file"},
            {{"render", in, file("pipe.wav")}, "not a regular file"},
            {{"render", in, out, "--program", ""}, "needs a program"},
            {{"render", in, out, "--preset", file("plain.qvb")}, "not a Quavorine preset"},
            {{"render", in, out, "--bank", file("missing.qvb")}, "cannot open"},
            {{"render", in, out, "--midi", file("song.mid")}, "format 2"},
            {{"render", in, out, "--sidechain", file("other-rate.wav")}, "sample rate"},
            {{"render", in, out, "--program", "99"}, "no program 99"},
            {{"render", in, out, "--program", "No Such Program"}, "no program named"},
            {{"render", in, out, "--block", "0"}, "out of range"},
            {{"render", in, out, "--block", "2.5"}, "whole number"},
            {{"render", in, out, "--tempo", "fast"}, "not a number"},
            {{"render", in, out, "--meter", "4-4"}, "not a meter"},
            {{"render", in, out, "--tail"}, "needs a value"},
            {{"render", in, out, "--frobnicate"}, "unknown option"},
            {{"render", in}, "needs an input and an output"},
            {{"render", in, out, "--module", file("in.wav")}, "cannot load the module"},
            {{"dance"}, "unknown command"},
    };
    for (const Case& c : cases) {
        const Result r = run(c.args);
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        EXPECT_GT(r.status, 0) << shown;
        EXPECT_EQ(r.err.rfind("quavorine: ", 0), 0u) << shown << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << shown << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << shown << r.err;
        EXPECT_FALSE(std::filesystem::exists(out)) << shown;
    }
    // Nothing half-made was left in the folder either.
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
        EXPECT_EQ(entry.path().filename().string().rfind(".out", 0), std::string::npos)
                << entry.path();
}

// A bank or preset with a damaged member (a value of the wrong kind, a curve text that does not
// read) is no bad input: the effect skips that member and loads the rest, and the render runs.
TEST_F(Command, DamagedMembersOfABankOrPresetAreSkipped) {
    host::writeAudioFile(file("in.wav"), sine(2, 300.0, 1000));
    std::ofstream(file("text-value.qvb"))
            << R"({"presets": [{"name": "A", "parameters": {"kWetDry": "half"}}]})";
    std::ofstream(file("bad-slot.qvb"))
            << R"({"presets": [{"name": "A"}], "ab": [{"parameters": {"kWetDry": []}}]})";
    std::ofstream(file("bad-curve.qvb")) << R"({"presets": [{"name": "A", "LFO0": "0,0.5,x"}]})";
    std::ofstream(file("gui-kind.qvb")) << R"({"presets": [{"name": "A", "gui_parameters": 3}]})";
    std::ofstream(file("bad-curve.qvi")) << R"({"parameters": {}, "LFO1": "1,2,nan"})";
    const std::string in = file("in.wav"), out = file("out.wav");
    const std::vector<std::vector<std::string>> cases = {
            {"render", in, out, "--bank", file("text-value.qvb")},
            {"render", in, out, "--bank", file("bad-slot.qvb")},
            {"render", in, out, "--bank", file("bad-curve.qvb")},
            {"render", in, out, "--state", file("gui-kind.qvb")},
            {"render", in, out, "--preset", file("bad-curve.qvi")},
    };
    for (const auto& args : cases) {
        const Result r = run(args);
        EXPECT_EQ(r.status, 0) << args[4] << ": " << r.err;
        EXPECT_TRUE(std::filesystem::exists(out)) << args[4];
        std::filesystem::remove(out);
    }
}

// The outputs never take the place of an input or of each other, however the paths are spelt
// (relative, absolute, through "..", or a hard link to the same file).
TEST_F(Command, OutputsThatNameAnInputAreRefusedBeforeRendering) {
    host::writeAudioFile(file("in.wav"), sine(1, 300.0, 1000));
    host::writeAudioFile(file("side.wav"), sine(1, 200.0, 1000));
    ASSERT_EQ(run({"phrase", file("phrase.wav"), "--midi", file("riff.mid")}).status, 0);
    std::filesystem::remove(file("phrase.wav"));
    std::ofstream(file("bank.qvb")) << R"({"presets": [{"name": "A"}]})";
    std::ofstream(file("state.qvb")) << R"({"presets": [{"name": "B"}]})";
    std::ofstream(file("p.qvi")) << R"({"parameters": {"kWetDry": 0.0}, "name": "Dry"})";
    std::filesystem::create_directory(folder_ / "sub");
    std::filesystem::create_hard_link(file("state.qvb"), file("state-link.qvb"));
    std::filesystem::create_hard_link(file("side.wav"), file("side-link.wav"));
    const std::vector<std::string> inputs = {"in.wav",   "side.wav",  "riff.mid",
                                             "bank.qvb", "state.qvb", "p.qvi"};
    std::vector<std::string> before;
    for (const std::string& name : inputs) before.push_back(slurp(file(name)));
    const std::string in = file("in.wav"), out = file("out.wav"), riff = file("riff.mid");
    const auto through = [&](const char* name) { return (folder_ / "sub" / ".." / name).string(); };
    const std::vector<std::string> cases[] = {
            {"render", in, in},
            {"render", in, through("in.wav")},
            {"render", in, out, "--sidechain", in, "--save-state", out},
            {"render", in, out, "--save-state", through("in.wav")},
            {"render", in, out, "--midi", riff, "--save-state", riff},
            {"render", in, out, "--midi", riff, "--save-state",
             std::filesystem::relative(riff).string()},
            {"render", in, out, "--bank", file("bank.qvb"), "--save-state", through("bank.qvb")},
            {"render", in, out, "--state", file("state.qvb"), "--save-state",
             file("state-link.qvb")},
            {"render", in, out, "--preset", file("p.qvi"), "--save-state", file("p.qvi")},
            {"render", in, file("side-link.wav"), "--sidechain", file("side.wav")},
            {"phrase", in, "--midi", std::filesystem::relative(in).string()},
            {"phrase", file("phrase.wav"), "--midi", through("phrase.wav")},
    };
    for (const auto& args : cases) {
        const Result r = run(args);
        EXPECT_EQ(r.status, 1) << args.back();
        EXPECT_NE(r.err.find("give another name"), std::string::npos) << r.err;
        for (std::size_t i = 0; i < inputs.size(); ++i)
            EXPECT_EQ(slurp(file(inputs[i])), before[i]) << inputs[i] << " after " << args.back();
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_FALSE(std::filesystem::exists(file("phrase.wav")));
    }
}

// A write that passes the file-size limit (ulimit -f) ends the command with a message, never by
// the signal; no temporary file is left and what the targets held stays.
TEST_F(Command, AFileSizeLimitEndsTheCommandWithAMessageAndLeavesNothing) {
    host::writeAudioFile(file("in.wav"), sine(2, 300.0, 48000));
    std::ofstream(file("out.wav")) << "old output";
    std::ofstream(file("s.qvb")) << "old state";
    fileSizeLimit_ = 64 * 1024;  // the input is 384 kB, its output as large
    const std::vector<std::string> cases[] = {
            {"render", file("in.wav"), file("out.wav"), "-q", "--save-state", file("s.qvb")},
            {"phrase", file("out.wav"), "--midi", file("s.qvb")},
    };
    for (const auto& args : cases) {
        const Result r = run(args);
        EXPECT_EQ(r.status, 1) << args[0] << ": " << r.err;
        EXPECT_NE(r.err.find("out.wav: write failed: the file passed the file-size limit"),
                  std::string::npos)
                << r.err;
        EXPECT_EQ(slurp(file("out.wav")), "old output");
        EXPECT_EQ(slurp(file("s.qvb")), "old state");
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    }
}

// The audio and the state take their names together or not at all: when the audio cannot take
// its name (a folder appeared there while the render ran), the old state stays. The input comes
// through a pipe, so the test holds the render until the folder is there.
TEST_F(Command, WhenTheAudioCannotTakeItsNameTheOldStateStays) {
    host::writeAudioFile(file("source.wav"), sine(1, 300.0, 48000), host::SampleFormat::Pcm16);
    const std::string audio = slurp(file("source.wav"));
    std::ofstream(file("s.qvb")) << "old state";
    ASSERT_EQ(::mkfifo(file("in.wav").c_str(), 0600), 0);
    const pid_t pid =
            start({"render", file("in.wav"), file("out.wav"), "-q", "--save-state", file("s.qvb")});
    ASSERT_GT(pid, 0);
    // The pipe opens once the command reads it; a command that ended before cannot hang the test
    // (no reader: the open is retried, a write fails rather than raising SIGPIPE).
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    int pipe = -1;
    for (int i = 0; i < 3000 && pipe < 0; ++i)
        if ((pipe = ::open(file("in.wav").c_str(), O_WRONLY | O_NONBLOCK)) < 0) ::usleep(10000);
    if (pipe < 0) {
        std::signal(SIGPIPE, previous);
        ::kill(pid, SIGKILL);
        finish(pid);
        FAIL() << "the command never opened its input";
    }
    ::fcntl(pipe, F_SETFL, 0);
    const std::size_t half = audio.size() / 2;  // within the pipe's buffer
    EXPECT_EQ(::write(pipe, audio.data(), half), static_cast<ssize_t>(half));
    // Both temporary files are made before the render starts.
    const auto pending = [&] {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(folder_))
            n += e.path().extension() == ".tmp";
        return n;
    };
    for (int i = 0; i < 3000 && pending() < 2; ++i) ::usleep(10000);
    EXPECT_EQ(pending(), 2);
    std::filesystem::create_directory(file("out.wav"));
    EXPECT_EQ(::write(pipe, audio.data() + half, audio.size() - half),
              static_cast<ssize_t>(audio.size() - half));
    ::close(pipe);
    std::signal(SIGPIPE, previous);
    const Result r = finish(pid);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("out.wav: is not a regular file"), std::string::npos) << r.err;
    EXPECT_EQ(slurp(file("s.qvb")), "old state");
    EXPECT_EQ(pending(), 0);
}

// The validator checks the module against preferences and a data home of its own: the user's
// registry is neither made nor read, and their data folder stays as it was; --as-installed
// checks the set-up as the user has it.
TEST_F(Command, ValidateLeavesTheUsersPreferencesAndDataAlone) {
    const std::filesystem::path data = home_->dataHome() / "Brindlex" / "Quavorine";
    std::filesystem::create_directories(data / "Presets");
    std::ofstream(data / "Default Bank.qvb") << "damaged";
    const std::filesystem::path registry =
            home_->configHome() / "Brindlex" / "Quavorine" / "registry.json";
    const Result own = run({"validate", "--strictness", "1"});
    EXPECT_EQ(own.status, 0) << own.out;
    EXPECT_NE(own.out.find("with fresh preferences and data of its own"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(registry));
    EXPECT_EQ(slurp((data / "Default Bank.qvb").string()), "damaged");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data),
                            std::filesystem::directory_iterator()),
              2);
    const Result installed = run({"validate", "--strictness", "1", "--as-installed"});
    EXPECT_EQ(installed.status, 0) << installed.out;
    EXPECT_NE(installed.out.find("with your preferences and data"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(registry));
    // No temporary folder to make its home in: one line and exit 1, not an abort.
    const char* temporary = std::getenv("TMPDIR");
    const std::optional<std::string> previous =
            temporary ? std::optional<std::string>(temporary) : std::nullopt;
    ::setenv("TMPDIR", file("no such folder").c_str(), 1);
    const Result none = run({"validate", "--strictness", "1"});
    if (previous)
        ::setenv("TMPDIR", previous->c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_EQ(none.status, 1) << none.out << none.err;
    EXPECT_EQ(none.out,
              "cannot make a temporary folder for the module's preferences and data (give "
              "--as-installed to use your own)\n");
    EXPECT_EQ(none.err, "");
}

// A user's default bank that the effect cannot take leaves every program empty: the commands say
// which file it is and why (once, on stderr) and go on; one that loads, or a bank given for the
// run, says nothing.
TEST_F(Command, ARefusedDefaultBankIsNamedWithItsReason) {
    host::writeAudioFile(file("in.wav"), sine(1, 300.0, 1000));
    const std::filesystem::path data = home_->dataHome() / "Brindlex" / "Quavorine";
    std::filesystem::create_directories(data);
    const std::string bank = (data / "Default Bank.qvb").string();
    std::ofstream(file("good.qvb")) << R"({"presets": [{"name": "Mine"}]})";
    const std::vector<std::string> commands[] = {
            {"render", file("in.wav"), file("out.wav"), "-q"},
            {"info"},
            {"editor", "--png", file("editor.png")},
    };
    std::ofstream(bank, std::ios::binary) << std::string("ZIP \x01\x02\x03 broken", 14);
    for (const auto& args : commands) {
        const Result r = run(args);
        EXPECT_EQ(r.status, 0) << args[0] << ": " << r.err;
        EXPECT_NE(r.err.find("quavorine: the default bank is refused, so every program starts "
                             "empty: " +
                             bank + ": not a Quavorine bank"),
                  std::string::npos)
                << args[0] << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    const Result given =
            run({"render", file("in.wav"), file("out.wav"), "-q", "--bank", file("good.qvb")});
    EXPECT_EQ(given.status, 0);
    EXPECT_EQ(given.err, "");
    std::filesystem::copy_file(file("good.qvb"), bank,
                               std::filesystem::copy_options::overwrite_existing);
    for (const auto& args : commands) {
        const Result r = run(args);
        EXPECT_EQ(r.status, 0) << args[0] << ": " << r.err;
        EXPECT_EQ(r.err, "") << args[0];
    }
}

// Links planted where a writer with fixed temporary names would write are never followed.
TEST_F(Command, WritesDoNotFollowPlantedLinks) {
    host::writeAudioFile(file("in.wav"), sine(1, 300.0, 1000));
    std::ofstream(file("victim")) << "precious";
    for (const char* planted : {"s.qvb.part", "out.wav.part", ".out.wav.tmp"})
        ASSERT_EQ(::symlink(file("victim").c_str(), file(planted).c_str()), 0);
    const Result r =
            run({"render", file("in.wav"), file("out.wav"), "-q", "--save-state", file("s.qvb")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(file("victim")), "precious");
    EXPECT_NO_THROW(host::checkBank(host::readFileBytes(file("s.qvb")), "state"));
    EXPECT_EQ(host::readAudioFile(file("out.wav")).frames(), 1000);
}

// Program names come from files: whatever in them could drive a terminal (C0 and C1 controls,
// DEL, bytes that are not UTF-8) shows as \xNN escapes, byte by byte; characters a terminal
// prints, accented and non-Latin ones included, show as they are.
TEST_F(Command, InfoShowsControlCharactersOfProgramNamesEscaped) {
    struct Case {
        std::string name;  // the bytes of the name inside the bank's JSON text
        std::string shown;
    };
    const Case cases[] = {
            {"Evil\\u001b[2J\\u0007", "Evil\\x1B[2J\\x07"},
            {"Del\x7F", "Del\\x7F"},
            {"C1 \\u009b2J", "C1 \\xC2\\x9B2J"},       // CSI as a UTF-8 character
            {"C1 \xC2\x85 raw", "C1 \\xC2\\x85 raw"},  // NEL written as raw UTF-8
            {"Lone \x9B"
             "2J",
             "Lone \\x9B2J"},  // CSI as a bare 8-bit byte
            {"Bad \xFF\xFE", "Bad \\xFF\\xFE"},
            {"Overlong \xC0\xAF", "Overlong \\xC0\\xAF"},
            {"Cut \xE2\x82", "Cut \\xE2\\x82"},  // a sequence that ends too soon
            {"Surrogate \xED\xA0\x80", "Surrogate \\xED\\xA0\\x80"},
            {"Back\\\\slash", "Back\\x5Cslash"},
            {"Caf\xC3\xA9 \xC2\xA0\xE6\x97\xA5 \xF0\x9F\x8E\xB5",
             "Caf\xC3\xA9 \xC2\xA0\xE6\x97\xA5 \xF0\x9F\x8E\xB5"},
    };
    {
        std::ofstream bank(file("names.qvb"), std::ios::binary);
        bank << "{\"presets\": [";
        for (const Case& c : cases)
            bank << (&c == cases ? "" : ", ") << "{\"name\": \"" << c.name << "\"}";
        bank << "]}";
    }
    const Result r = run({"info", "--bank", file("names.qvb")});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string programs = r.out.substr(r.out.find("\nprograms of the loaded bank"));
    int n = 0;
    for (const Case& c : cases) {
        std::ostringstream line;
        ++n;
        line << (n < 10 ? " " : "") << n << "  " << c.shown << "\n";
        EXPECT_NE(programs.find(line.str()), std::string::npos) << c.shown << "\n" << programs;
    }
    for (const char control : {'\x1b', '\x07', '\x7f', '\x9b', '\x85', '\xff'})
        EXPECT_EQ(r.out.find(control), std::string::npos) << static_cast<int>(control);
}

// Frequency of a steady tone from its upward zero crossings in [from, to) seconds.
double measuredFrequency(const host::AudioData& audio, double from, double to) {
    const std::vector<float>& x = audio.channels.at(0);
    const auto a = static_cast<std::size_t>(from * audio.sampleRate),
               b = static_cast<std::size_t>(to * audio.sampleRate);
    int crossings = 0;
    std::size_t first = 0, last = 0;
    for (std::size_t i = a + 1; i < b && i < x.size(); ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            // The crossing between the two samples, interpolated.
            if (crossings == 0) first = i;
            last = i;
            ++crossings;
        }
    if (crossings < 2) return 0.0;
    return (crossings - 1) * static_cast<double>(audio.sampleRate) /
           static_cast<double>(last - first);
}

TEST_F(Command, TwelveSemitonesUpDoublesASinesFrequency) {
    host::writeAudioFile(file("sine.wav"), sine(1, 440.0, 48000 * 3 / 2));
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--program", "Octave Up"},
          {"--program", "MIDI Transpose", "--set", "kPitchShift=100%"}}) {
        const host::AudioData out = render(file("sine.wav"), file("up.wav"), options);
        EXPECT_NEAR(measuredFrequency(out, 0.5, 1.4), 880.0, 880.0 * 0.005) << options[1];
    }
    const host::AudioData down =
            render(file("sine.wav"), file("down.wav"), {"--program", "Octave Down"});
    EXPECT_NEAR(measuredFrequency(down, 0.5, 1.4), 220.0, 220.0 * 0.005);
}

TEST_F(Command, MidiNoteTransposesWhileItIsHeld) {
    host::writeAudioFile(file("sine.wav"), sine(2, 440.0, 48000 * 3 / 2));
    // Format 1: a tempo track (120 beats per minute) and a track with note 72 held for one
    // second (960 ticks at 480 per quarter), with a pitch bend of 8192 (no bend) on the way.
    const std::string tempoTrack("\x00\xFF\x51\x03\x07\xA1\x20\x00\xFF\x2F\x00", 11);
    const std::string noteTrack(
            "\x00\x90\x48\x64\x10\xE0\x00\x40\x87\x30\x80\x48\x00\x00\xFF\x2F\x00", 17);
    auto chunk = [](const char* id, const std::string& body) {
        std::string c(id, 4);
        for (int s = 24; s >= 0; s -= 8) c += static_cast<char>((body.size() >> s) & 0xFF);
        return c + body;
    };
    std::ofstream(file("note.mid"), std::ios::binary)
            << chunk("MThd", std::string("\x00\x01\x00\x02\x01\xE0", 6))
            << chunk("MTrk", tempoTrack) << chunk("MTrk", noteTrack);
    const host::AudioData out = render(file("sine.wav"), file("midi.wav"),
                                       {"--program", "MIDI Transpose", "--midi", file("note.mid")});
    EXPECT_NEAR(measuredFrequency(out, 0.3, 0.9), 880.0, 880.0 * 0.005);
    EXPECT_NEAR(measuredFrequency(out, 1.15, 1.45), 440.0, 440.0 * 0.005);
}

// A note so far in the future that its time in samples passes every 64-bit count (a quarter of
// 16.8 s, one tick a quarter, 43000 events of the largest delta time) lies past the render's end:
// it never plays, least of all at the start.
TEST_F(Command, AMidiNotePastEverySampleCountNeverPlays) {
    host::writeAudioFile(file("sine.wav"), sine(1, 440.0, 48000));
    std::string body("\x00\xFF\x51\x03\xFF\xFF\xFF", 7);
    for (int i = 0; i < 43000; ++i) body += std::string("\xFF\xFF\xFF\x7F\xFF\x01\x00", 7);
    body += std::string("\x00\x90\x48\x64\x00\xFF\x2F\x00", 8);
    std::string track("MTrk");
    for (int s = 24; s >= 0; s -= 8) track += static_cast<char>((body.size() >> s) & 0xFF);
    std::ofstream(file("far.mid"), std::ios::binary)
            << std::string("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x01", 14) << track << body;
    const host::AudioData out = render(file("sine.wav"), file("far.wav"),
                                       {"--program", "MIDI Transpose", "--midi", file("far.mid")});
    EXPECT_NEAR(measuredFrequency(out, 0.2, 0.9), 440.0, 440.0 * 0.005);
}

// The global parameters (MIDI and the preset sequencer) live in the saved state: a session
// reopened from it has them as they were saved; a preset file loaded over it leaves them so.
TEST_F(Command, AStateKeepsTheGlobalParametersAndAPresetLeavesThem) {
    host::writeAudioFile(file("in.wav"), sine(2, 300.0, 2000));
    std::ofstream(file("p.qvi")) << R"({"parameters": {"kWetDry": 0.5, "kMIDIEnable": 1,)"
                                 << R"( "kPresetSequence": 0}, "name": "P", "v1.2": true})";
    struct Step {
        std::vector<std::string> options;
        const char* saved;
    };
    const Step steps[] = {
            {{"--set", "kMIDIEnable=Off", "--set", "kPresetSequence=On"}, "a.qvb"},
            {{"--state", file("a.qvb")}, "b.qvb"},
            {{"--state", file("b.qvb"), "--preset", file("p.qvi")}, "c.qvb"},
    };
    for (const Step& step : steps) {
        std::vector<std::string> options = step.options;
        options.insert(options.end(), {"--save-state", file(step.saved)});
        render(file("in.wav"), file("o.wav"), options);
        const host::ProgramValues saved =
                host::programValues(host::readFileBytes(file(step.saved)), 0);
        EXPECT_EQ(saved.parameters.at("kMIDIEnable"), 0.0) << step.saved;
        EXPECT_EQ(saved.parameters.at("kPresetSequence"), 1.0) << step.saved;
    }
    EXPECT_EQ(host::programValues(host::readFileBytes(file("c.qvb")), 0).parameters.at("kWetDry"),
              0.5);
}

TEST_F(Command, PresetFileGoesIntoTheChosenProgram) {
    host::writeAudioFile(file("in.wav"), sine(2, 300.0, 4000));
    // A preset document as the editor writes it: one program and the version mark.
    std::ofstream(file("p.qvi"))
            << R"({"parameters": {"kWetDry": 0.0}, "name": "Dry", "settings": {}, "v1.2": true})";
    const Result r = run({"render", file("in.wav"), file("out.wav"), "--quiet", "--preset",
                          file("p.qvi"), "--program", "3", "--save-state", file("s.qvb")});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> names = host::programNames(host::readFileBytes(file("s.qvb")));
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names[2], "Dry");
    EXPECT_EQ(names[0], "Dry");  // the chosen program plays as the current one
    EXPECT_EQ(names[1], "Octave Down");
    // Wet/Dry 0 %: the dry signal (delayed by the effect's latency, which the host removes).
    const host::AudioData in = host::readAudioFile(file("in.wav"));
    const host::AudioData out = host::readAudioFile(file("out.wav"));
    EXPECT_EQ(out.channels, in.channels);
}

}  // namespace

namespace {

TEST_F(Command, PhraseWritesATestPhraseAndItsMidiFile) {
    const Result r = run({"phrase", file("phrase.wav"), "--midi", file("phrase.mid")});
    ASSERT_EQ(r.status, 0) << r.err;
    const host::AudioData phrase = host::readAudioFile(file("phrase.wav"));
    EXPECT_EQ(phrase.channels.size(), 2u);
    EXPECT_EQ(phrase.frames(), 4 * 48000);
    const host::MidiFile midi = host::readMidiFile(file("phrase.mid"));
    EXPECT_EQ(midi.messages.size(), 8u);
    ASSERT_EQ(run({"phrase", file("mono.flac"), "--mono", "--rate", "44100"}).status, 0);
    const host::AudioData mono = host::readAudioFile(file("mono.flac"));
    EXPECT_EQ(mono.channels.size(), 1u);
    EXPECT_EQ(mono.frames(), 4 * 44100);
    EXPECT_EQ(run({"phrase"}).status, 2);
}

}  // namespace

namespace {

// Amplitude of one frequency in x[from, to) (a single-bin DFT).
double amplitudeAt(const std::vector<float>& x, double frequency, double rate, std::size_t from,
                   std::size_t to) {
    double re = 0.0, im = 0.0;
    for (std::size_t i = from; i < to && i < x.size(); ++i) {
        const double phase = 2.0 * std::numbers::pi * frequency * static_cast<double>(i) / rate;
        re += x[i] * std::cos(phase);
        im += x[i] * std::sin(phase);
    }
    return 2.0 * std::hypot(re, im) / static_cast<double>(to - from);
}

// Positions of the echoes of an impulse: the strongest sample in each window after the first.
std::vector<std::size_t> echoes(const std::vector<float>& x, std::size_t count, std::size_t guard) {
    std::vector<std::size_t> found;
    std::size_t from = 0;
    while (found.size() < count && from < x.size()) {
        std::size_t best = x.size();
        for (std::size_t i = from; i < x.size(); ++i)
            if (std::fabs(x[i]) > 0.02f) {
                best = i;
                for (std::size_t j = i; j < std::min(x.size(), i + guard); ++j)
                    if (std::fabs(x[j]) > std::fabs(x[best])) best = j;
                break;
            }
        if (best == x.size()) break;
        found.push_back(best);
        from = best + guard;
    }
    return found;
}

TEST_F(Command, TheTransportTempoTimesTheSyncedEcho) {
    host::AudioData impulse;
    impulse.sampleRate = 48000;
    impulse.channels.assign(1, std::vector<float>(48000 * 2, 0.0f));
    impulse.channels[0][1000] = 1.0f;
    host::writeAudioFile(file("impulse.wav"), impulse);
    // A dotted eighth: 0.375 s at 120 beats per minute, 0.75 s at 60.
    for (const auto& [tempo, spacing] : {std::pair{"120", 18000u}, std::pair{"60", 36000u}}) {
        const host::AudioData out = render(
                file("impulse.wav"), file("echo.wav"),
                {"--program", "Modern Synced Echo", "--set", "kWetDry=100%", "--tempo", tempo});
        const std::vector<std::size_t> at = echoes(out.channels.at(0), 2, 2000);
        ASSERT_EQ(at.size(), 2u) << tempo;
        EXPECT_NEAR(static_cast<double>(at[1] - at[0]), spacing, 2.0) << tempo;
    }
}

TEST_F(Command, TheSideChainDrivesTheEnvelopeFollower) {
    for (int channels : {1, 2}) {
        host::writeAudioFile(file("in.wav"), sine(channels, 440.0, 48000));
        host::writeAudioFile(file("side.wav"), sine(2, 100.0, 48000, 48000, 0.9));
        const host::AudioData alone =
                render(file("in.wav"), file("a.wav"), {"--program", "Side-chain Ducked Up"});
        const host::AudioData ducked =
                render(file("in.wav"), file("b.wav"),
                       {"--program", "Side-chain Ducked Up", "--sidechain", file("side.wav")});
        ASSERT_FALSE(alone.channels.empty());
        ASSERT_FALSE(ducked.channels.empty());
        // The side-chain's envelope takes the wet signal (an octave up) down.
        const double wetAlone = amplitudeAt(alone.channels[0], 880.0, 48000.0, 24000, 48000);
        const double wetDucked = amplitudeAt(ducked.channels[0], 880.0, 48000.0, 24000, 48000);
        EXPECT_GT(wetAlone, 0.2) << channels;
        EXPECT_LT(wetDucked, 0.5 * wetAlone) << channels;
    }
}

}  // namespace

namespace {

TEST_F(Command, AChosenProgramPlaysWholeWithItsCurves) {
    host::writeAudioFile(file("in.wav"), sine(1, 300.0, 2000));
    const char* curve = "0,0.5,0.5,0.5,0.2,0.0,0.3,0,0.5,0.5,1,0.5,0.7,1,0.8,0.9";
    std::ofstream(file("bank.qvb"))
            << R"({"presets": [{"name": "First", "parameters": {"kWetDry": 1.0}},
      {"name": "Second", "parameters": {"kWetDry": 0.0, "kDelay": 0.3}, "LFO1": ")"
            << curve << R"("}], "v1.2": true})";
    const Result r = run({"render", file("in.wav"), file("out.wav"), "--quiet", "--bank",
                          file("bank.qvb"), "--program", "second", "--save-state", file("s.qvb")});
    ASSERT_EQ(r.status, 0) << r.err;
    const host::Bytes state = host::readFileBytes(file("s.qvb"));
    const host::ProgramValues current = host::programValues(state, 0);
    EXPECT_EQ(host::programNames(state).at(0), "Second");
    EXPECT_EQ(current.curves.at(1), curve);
    EXPECT_NEAR(current.parameters.at("kDelay"), 0.3, 1e-6);
    EXPECT_EQ(host::programNames(state).at(1), "Second");
}

}  // namespace

namespace {

// A FLAC file's bytes with the total sample count of its stream header set to total (the
// header's first block is the stream information: its total is the low 36 bits ending at byte
// 25). keep cuts the file there: 42 bytes are the marker and that header alone.
std::string flacClaiming(const std::string& flac, uint64_t total, std::size_t keep) {
    std::string bytes = flac.substr(0, keep);
    if (keep <= 42) bytes[4] = static_cast<char>(bytes[4] | 0x80);  // the last header block
    bytes[21] = static_cast<char>((bytes[21] & 0xF0) | ((total >> 32) & 0x0F));
    for (int i = 0; i < 4; ++i) bytes[22 + i] = static_cast<char>((total >> (24 - 8 * i)) & 0xFF);
    return bytes;
}

// A header's claim is only a hint: 42 bytes claiming 2^28 samples (a gigabyte a channel) cost
// no memory before the read finds nothing there, as the input and as the side-chain, and leave
// no output behind.
TEST_F(Command, AHeaderClaimingMoreThanTheFileHoldsAllocatesNothingForIt) {
    host::writeAudioFile(file("in.wav"), sine(2, 300.0, 2000));
    host::writeAudioFile(file("real.flac"), sine(2, 300.0, 1000), host::SampleFormat::Pcm16);
    std::ofstream(file("claim.flac"), std::ios::binary)
            << flacClaiming(slurp(file("real.flac")), uint64_t{1} << 28, 42);
    ASSERT_EQ(std::filesystem::file_size(file("claim.flac")), 42u);
    const std::string out = file("out.wav");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"render", file("claim.flac"), out},
          std::vector<std::string>{"render", file("in.wav"), out, "--sidechain",
                                   file("claim.flac")}}) {
        const Result r = run(args);
        EXPECT_EQ(r.status, 1) << args.back();
        EXPECT_NE(r.err.find("read error after 0 frames"), std::string::npos) << r.err;
        EXPECT_LT(r.peakKilobytes, 512 * 1024) << args.back();
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
        EXPECT_EQ(entry.path().filename().string().find(".out.wav"), std::string::npos)
                << "a temporary file was left: " << entry.path();
    EXPECT_THROW(host::readAudioFile(file("claim.flac")), host::HostError);
}

// A FLAC stream whose header gives no total (0) is valid: it is read to its end.
TEST_F(Command, AFlacWithoutALengthIsReadToItsEnd) {
    host::writeAudioFile(file("real.flac"), sine(1, 300.0, 23456), host::SampleFormat::Pcm16);
    const std::string real = slurp(file("real.flac"));
    std::ofstream(file("open.flac"), std::ios::binary) << flacClaiming(real, 0, real.size());
    EXPECT_EQ(host::readAudioFile(file("open.flac")).frames(), 23456);
    EXPECT_EQ(render(file("open.flac"), file("out.wav"), {"--bypass"}).frames(), 23456);
}

// An AU file whose header claims more data than it holds is read to its end (the samples it
// holds), however far past the end the claim goes, as a size of "unknown" (all ones) is.
TEST_F(Command, AnAuFileClaimingMoreThanItHoldsIsReadToItsEnd) {
    std::string samples;
    for (int i = 0; i < 4800; ++i) {
        const auto v = static_cast<int16_t>(10000.0 * std::sin(0.05 * i));
        samples += static_cast<char>((v >> 8) & 0xFF);
        samples += static_cast<char>(v & 0xFF);
    }
    auto au = [&](const char* name, uint32_t claim) {
        std::string bytes(".snd");
        for (const uint32_t word : {24u, claim, 3u, 48000u, 1u})  // 16-bit linear, mono
            for (int s = 24; s >= 0; s -= 8) bytes += static_cast<char>((word >> s) & 0xFF);
        std::ofstream(file(name), std::ios::binary) << bytes << samples;
    };
    for (const uint32_t claim :
         {9600u, 19200u, 0x7FFFFFE8u, 0x7FFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
        au("in.au", claim);
        const host::AudioData in = host::readAudioFile(file("in.au"));
        EXPECT_EQ(in.frames(), 4800) << claim;
        EXPECT_EQ(render(file("in.au"), file("out.wav"), {"--bypass"}).frames(), 4800) << claim;
        if (in.frames() == 4800) {
            EXPECT_NEAR(in.channels[0][100], 10000.0 * std::sin(5.0) / 32768.0, 1e-4);
        }
    }
}

// The render streams: its peak memory is the same for a file of one second and of thirty.
TEST_F(Command, PeakMemoryDoesNotGrowWithTheFile) {
    long peak[2] = {};
    const int seconds[2] = {1, 30};
    for (int k = 0; k < 2; ++k) {
        // Written in pieces: the test's own memory is in the child's figure until it starts.
        {
            host::AudioWriter writer(file("in.wav"), 2, 48000);
            const host::AudioData second = sine(2, 300.0, 48000);
            const float* pointers[2] = {second.channels[0].data(), second.channels[1].data()};
            for (int s = 0; s < seconds[k]; ++s) writer.write(pointers, 48000);
            writer.commit();
        }
        const Result r = run({"render", file("in.wav"), file("out.wav"), "--quiet", "--bypass"});
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(std::filesystem::file_size(file("out.wav")),
                  std::filesystem::file_size(file("in.wav")));
        peak[k] = r.peakKilobytes;
    }
    // Thirty seconds of stereo floats are 11 MB a copy; the whole-file render held three.
    EXPECT_LT(peak[1] - peak[0], 3 * 1024) << peak[0] << " KB and " << peak[1] << " KB";
}

// What the command writes is what the host library gives when it renders the whole file in one
// pass with the same blocks: the input, the side-chain and the MIDI in step, the latency taken
// off the front and the tail at the end, across the pieces the command streams in.
TEST_F(Command, AStreamedRenderIsTheWholeFileRenderedInOnePass) {
    constexpr int kFrames = 30011, kBlock = 700, kTail = 4800;
    const host::AudioData in = sine(2, 440.0, kFrames);
    host::AudioData side = sine(1, 100.0, 20000, 48000, 0.9);
    for (std::size_t i = 0; i < side.channels[0].size(); ++i)
        if ((i / 4000) % 2 == 0) side.channels[0][i] = 0.0f;  // bursts for the envelope
    host::writeAudioFile(file("in.wav"), in);
    host::writeAudioFile(file("side.wav"), side);
    // Note 72 (up an octave) from 0.25 s to 0.5 s at 120 beats per minute, 480 ticks a quarter.
    const std::string track("\x81\x70\x90\x48\x64\x81\x70\x80\x48\x00\x00\xFF\x2F\x00", 14);
    auto chunk = [](const char* id, const std::string& body) {
        std::string c(id, 4);
        for (int s = 24; s >= 0; s -= 8) c += static_cast<char>((body.size() >> s) & 0xFF);
        return c + body;
    };
    std::ofstream(file("note.mid"), std::ios::binary)
            << chunk("MThd", std::string("\x00\x00\x00\x01\x01\xE0", 6)) << chunk("MTrk", track);
    const host::AudioData streamed =
            render(file("in.wav"), file("out.wav"),
                   {"--program", "Side-chain Ducked Up", "--set", "kMIDIEnable=On", "--sidechain",
                    file("side.wav"), "--midi", file("note.mid"), "--block", std::to_string(kBlock),
                    "--tail", "0.1"});
    ASSERT_EQ(streamed.frames(), kFrames + kTail);

    host::Module module(QUAVORINE_MODULE_PATH);
    host::Instance instance(module, AAX_eStemFormat_Stereo, 48000.0f);
    const std::vector<std::string> names = host::programNames(instance.saveState());
    const auto program = std::find(names.begin(), names.end(), "Side-chain Ducked Up");
    ASSERT_NE(program, names.end());
    instance.loadState(host::bankWithProgramFirst(instance.saveState(),
                                                  static_cast<int>(program - names.begin())));
    ASSERT_EQ(instance.setParameter(kMIDIEnable, 1.0), AAX_SUCCESS);
    instance.settle();
    const int latency = instance.controller().latency();
    const int length = kFrames + kTail + latency;
    std::vector<std::vector<float>> input(2, std::vector<float>(length, 0.0f)), output = input;
    std::vector<float> sideChain(length, 0.0f);
    for (int c = 0; c < 2; ++c)
        std::copy(in.channels[c].begin(), in.channels[c].end(), input[c].begin());
    std::copy(side.channels[0].begin(), side.channels[0].end(), sideChain.begin());
    for (int pos = 0; pos < length; pos += kBlock) {
        const int n = std::min(kBlock, length - pos);
        std::vector<AAX_CMidiPacket> packets;
        for (const auto& [at, status] : {std::pair{12000, 0x90}, std::pair{24000, 0x80}})
            if (at >= pos && at < pos + n) {
                AAX_CMidiPacket p;
                p.mTimestamp = static_cast<uint32_t>(at - pos);
                p.mLength = 3;
                p.mData[0] = static_cast<uint8_t>(status);
                p.mData[1] = 72;
                p.mData[2] = status == 0x90 ? 100 : 0;
                packets.push_back(p);
            }
        float* ins[2] = {input[0].data() + pos, input[1].data() + pos};
        float* outs[2] = {output[0].data() + pos, output[1].data() + pos};
        // The side-chain is silent past the output's end, as the command has it.
        if (pos + n > kFrames + kTail)
            std::fill(sideChain.begin() + std::max(pos, kFrames + kTail), sideChain.end(), 0.0f);
        instance.render(ins, outs, n, sideChain.data() + pos, packets);
    }
    for (int c = 0; c < 2; ++c) {
        const std::vector<float> expected(output[c].begin() + latency, output[c].end());
        EXPECT_TRUE(streamed.channels[c] == expected) << "channel " << c;
    }
}

}  // namespace

namespace {

// WAV and AIFF count their data in 32 bits: a WAV whose sizes would wrap past 4 GiB (an output
// of some three hours of stereo floats, which the streamed render now writes) was reported as
// written and read back as a fraction of itself. A WAV expected beyond the limit is RF64, one of
// unknown length RF64 that is a plain WAV again when it stays within it; an AIFF expected
// beyond it is refused before anything is written.
TEST_F(Command, AnOutputBeyondTheContainersSizesIsNeverWrittenWrapped) {
    const host::AudioData tone = sine(2, 440.0, 1000);
    const float* channels[2] = {tone.channels[0].data(), tone.channels[1].data()};
    struct Case {
        const char* name;
        int64_t expected;
        const char* marker;  // the first four bytes of the file
    };
    const int64_t beyond = int64_t{1} << 29;  // stereo floats: 4 GiB
    for (const Case c :
         {Case{"a.wav", 1000, "RIFF"}, Case{"b.wav", beyond, "RF64"},
          Case{"c.wav", host::AudioWriter::kUnknownLength, "RIFF"}, Case{"d.aiff", 1000, "FORM"}}) {
        host::AudioWriter writer(file(c.name), 2, 48000, host::SampleFormat::Default, c.expected);
        writer.write(channels, 1000);
        writer.commit();
        EXPECT_EQ(slurp(file(c.name)).substr(0, 4), c.marker) << c.name;
        const host::AudioData back = host::readAudioFile(file(c.name));
        ASSERT_EQ(back.frames(), 1000) << c.name;
        EXPECT_EQ(back.channels[1], tone.channels[1]) << c.name;
    }
    try {
        host::AudioWriter writer(file("e.aiff"), 2, 48000, host::SampleFormat::Default, beyond);
        ADD_FAILURE() << "an AIFF beyond 4 GiB was begun";
    } catch (const host::HostError& e) {
        EXPECT_NE(std::string(e.what()).find("too long for AIFF"), std::string::npos) << e.what();
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
        EXPECT_EQ(entry.path().filename().string().find("e.aiff"), std::string::npos)
                << "left behind: " << entry.path();
}

}  // namespace
