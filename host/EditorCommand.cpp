#include "host/EditorCommand.h"

#include <cmath>
#include <optional>
#include <stdexcept>

#include "core/ParameterIds.h"
#include "host/Bank.h"
#include "host/EditorView.h"
#include "host/EditorWindow.h"
#include "host/ParameterValue.h"
#include "platform/vstgui/VSTGUIBase.h"
#include "platform/win/SafeFile.h"

namespace host {

namespace {

struct Usage : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Action {
    enum class Kind { Page, Click } kind;
    std::string page;
    int32_t x = 0, y = 0, buttons = kLButton;
};

struct EditorOptions {
    std::string png, state, bank, saveState;
    double quitAfter = 0;  // seconds; 0: until the window is closed
    std::optional<std::string> program;
    std::vector<std::pair<std::string, ValueForm>> settings;
    std::vector<Action> actions;
    bool mono = false;
};

// Where the editor's own controls reach each page, for the window with its top panel; the
// sections below the panel are 100 pixels higher without it.
constexpr int32_t kPanelRows = 100;
constexpr int32_t kTabX = 24;
constexpr int32_t kModTabY[4] = {257, 282, 307, 332};  // LFO 1..3, envelope
constexpr int32_t kSetBTabY = 204;
constexpr int32_t kBarY = 12;
constexpr int32_t kPanelButtonX = 622, kPresetsButtonX = 673, kSetupButtonX = 724;
constexpr int32_t kLogoX = 84;

const char* const kPages[] = {"lfo1",  "lfo2",     "lfo3",  "envelope", "set-b",
                              "panel", "no-panel", "setup", "credits",  "presets"};

Action parseClick(const std::string& text) {
    Action a;
    a.kind = Action::Kind::Click;
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? comma : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (parts.size() < 2 || parts.size() > 3)
        throw Usage("--click: '" + text + "' is not X,Y or X,Y,MODIFIER");
    for (int i = 0; i < 2; ++i) {
        const std::optional<double> v = parseNumber(parts[static_cast<std::size_t>(i)]);
        if (!v || *v != std::floor(*v) || *v < 0 || *v > 4096)
            throw Usage("--click: '" + parts[static_cast<std::size_t>(i)] +
                        "' is not a pixel position (0 to 4096)");
        (i == 0 ? a.x : a.y) = static_cast<int32_t>(*v);
    }
    if (parts.size() == 3) {
        const std::string& m = parts[2];
        if (m == "right")
            a.buttons = kRButton;
        else if (m == "shift")
            a.buttons = kLButton | kShift;
        else if (m == "ctrl")
            a.buttons = kLButton | kControl;
        else if (m == "alt")
            a.buttons = kLButton | kAlt;
        else if (m == "double")
            a.buttons = kLButton | kDoubleClick;
        else
            throw Usage("--click: '" + m + "' (use right, shift, ctrl, alt or double)");
    }
    return a;
}

EditorOptions parse(const std::vector<std::string>& args) {
    EditorOptions o;
    const auto value = [&](std::size_t& i) -> const std::string& {
        if (i + 1 >= args.size()) throw Usage(args[i] + " needs a value");
        return args[++i];
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--png")
            o.png = value(i);
        else if (a == "--page") {
            const std::string& p = value(i);
            bool known = false;
            for (const char* page : kPages) known = known || p == page;
            if (!known)
                throw Usage("--page: '" + p +
                            "' (use lfo1, lfo2, lfo3, envelope, set-b, panel, no-panel, setup, "
                            "credits or presets)");
            o.actions.push_back({Action::Kind::Page, p});
        } else if (a == "--click")
            o.actions.push_back(parseClick(value(i)));
        else if (a == "--state")
            o.state = value(i);
        else if (a == "--bank")
            o.bank = value(i);
        else if (a == "-p" || a == "--program")
            o.program = value(i);
        else if (a == "-s" || a == "--set")
            o.settings.emplace_back(value(i), ValueForm::Normalized);
        else if (a == "--plain")
            o.settings.emplace_back(value(i), ValueForm::Plain);
        else if (a == "--mono")
            o.mono = true;
        else if (a == "--save-state")
            o.saveState = value(i);
        else if (a == "--quit-after") {
            const std::string& t = value(i);
            const std::optional<double> v = parseNumber(t);
            if (!v || !(*v > 0) || *v > 86400)
                throw Usage("--quit-after: '" + t + "' is not a number of seconds (0 to 86400)");
            o.quitAfter = *v;
        } else
            throw Usage("unknown option " + a + " (see quavorine editor --help)");
    }
    if (!o.png.empty() && (!o.saveState.empty() || o.quitAfter > 0))
        throw Usage("--save-state and --quit-after are for the window; --png draws no window");
    if (!o.bank.empty() && !o.state.empty()) throw Usage("give --bank or --state, not both");
    return o;
}

void showPage(EditorView& view, Instance& instance, const std::string& page) {
    const int32_t dy = view.height() == 675 ? 0 : -kPanelRows;
    if (page == "lfo1" || page == "lfo2" || page == "lfo3" || page == "envelope") {
        const int i = page == "envelope" ? 3 : page[3] - '1';
        view.click(kTabX, kModTabY[i] + dy, kLButton);
    } else if (page == "set-b") {
        // Set B has its tab only beside a stereo mode with two sets: "Stereo" becomes "L+R".
        if (instance.parameter(kStereoMode) < 1.0 / 6.0) {
            instance.setParameter(kStereoMode, 1.0 / 3.0);
            view.settle(0);
        }
        view.click(kTabX, kSetBTabY + dy, kLButton);
    } else if (page == "panel") {
        if (view.height() != 675) view.click(kPanelButtonX, kBarY, kLButton);
    } else if (page == "no-panel") {
        if (view.height() == 675) view.click(kPanelButtonX, kBarY, kLButton);
    } else if (page == "setup") {
        view.click(kSetupButtonX, kBarY, kLButton);
    } else if (page == "credits") {
        view.click(kLogoX, kBarY, kLButton);
    } else if (page == "presets") {
        view.click(kPresetsButtonX, kBarY, kLButton);
    }
}

}  // namespace

int editorCommand(const std::vector<std::string>& args, const std::string& modulePath,
                  std::ostream& out, std::ostream& err) {
    EditorOptions o;
    try {
        o = parse(args);
    } catch (const Usage& e) {
        err << "quavorine: " << e.what() << "\n";
        return 2;
    }
    const std::vector<ParameterSetting> settings = parseParameterSettings(o.settings);
    Bytes stateBytes;
    if (!o.state.empty()) checkBank(stateBytes = readFileBytes(o.state), o.state);
    if (!o.bank.empty()) checkBank(stateBytes = readFileBytes(o.bank), o.bank);

    Module module(modulePath);
    if (stateBytes.empty()) reportRefusedDefaultBank(module.path(), err);
    Instance instance(module, o.mono ? AAX_eStemFormat_Mono : AAX_eStemFormat_Stereo, 48000.0);
    if (!stateBytes.empty()) loadBank(instance, stateBytes, o.state.empty() ? o.bank : o.state);
    if (o.program) {
        const int program =
                findProgram(programNames(instance.saveState()), *o.program, NameMatch::Exact);
        if (program != 0)
            loadBank(instance, bankWithProgramFirst(instance.saveState(), program),
                     "program " + std::to_string(program + 1));
    }
    for (const ParameterSetting& s : settings)
        if (instance.setParameter(s.index, s.normalized) != AAX_SUCCESS)
            throw HostError("the effect refused a setting");
    instance.settle(0);
    if (o.png.empty()) {
        if (!o.saveState.empty())
            if (const win::WriteFault f = win::checkWriteTarget(o.saveState);
                f != win::WriteFault::None)
                throw HostError(o.saveState + ": " + win::writeFaultText(f));
        // A signal while the window opens, runs or saves closes it as the user's close does.
        const CloseOnSignals signals(module);
        {
            EditorWindow window(module, instance);
            // Pages and clicks given for the picture are not played on a window: a person (or
            // xdotool) clicks it.
            window.run(o.quitAfter);
        }
        if (!o.saveState.empty()) {
            writeFileBytes(o.saveState, instance.saveState());
            out << o.saveState << ": state saved\n";
        }
        return 0;
    }
    {
        EditorView view(module, instance);
        view.settle(100);
        for (const Action& a : o.actions) {
            if (a.kind == Action::Kind::Page)
                showPage(view, instance, a.page);
            else
                view.click(a.x, a.y, a.buttons);
            view.settle(150);
        }
        view.settle(200);
        if (!view.writePng(o.png)) throw HostError(o.png + ": the picture could not be written");
        out << o.png << ": " << view.container().width() << " x " << view.container().height()
            << "\n";
    }
    return 0;
}

std::string editorHelp() {
    return "usage: quavorine editor [options]\n"
           "       quavorine editor --png FILE [options]\n"
           "Opens the module's editor in a window on the desktop (needs a display: $DISPLAY),\n"
           "until the window is closed (SIGTERM and SIGINT close it the same way). With --png,\n"
           "draws the editor into a PNG file instead, without a display: the real editor,\n"
           "opened by the module's editor view in an offscreen container, after the pages and\n"
           "clicks given, in order.\n"
           "  --save-state FILE   window: save the effect's state when the window closes\n"
           "  --quit-after S      window: close it after S seconds (for scripts)\n"
           "  --png FILE          the picture to write (RGB, 776 x 675 or 776 x 575)\n"
           "  --page PAGE         lfo1, lfo2, lfo3, envelope, set-b, panel, no-panel, setup,\n"
           "                      credits or presets (clicks the editor's own tab or button;\n"
           "                      set-b switches a state in Stereo mode to L+R first)\n"
           "  --click X,Y[,MOD]   a click at the pixel; MOD is right, shift, ctrl, alt or\n"
           "                      double (repeatable)\n"
           "  --state FILE        load a saved state first\n"
           "  --bank FILE         load a bank first\n"
           "  -p, --program N     show program N (1..64) or the program of that name\n"
           "  -s, --set NAME=V    set a parameter to a normalised value (0..1)\n"
           "  --plain NAME=V      set a parameter to a plain value with its unit\n"
           "  --mono              a mono instance (stereo without it)\n"
           "  --module PATH       the module to load\n";
}

}  // namespace host
