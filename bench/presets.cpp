// Opening the product editor (the product's layout and skins, the real effect) on a Presets
// folder: empty, and at the scan's limits: kMaxPresetScanEntries hostile files of a few hundred
// bytes each, in four folders of kMaxPresetFolderEntries, preset and bank files whose documents
// are at the reader's limits of values or of text. Opening scans the folder into the preset menu
// on the UI thread, as every copy into the programs and every rename does again.
//
// Reported beside the time of one open and close: what the scan inflated and parsed (MB of text,
// millions of values), what cJSON held at most during the open and what the menu keeps after it
// (MB), and the process's peak resident set (MB, the most it ever held, setup included).
#include "core/PreferenceStore.h"
#include "dsp/Plug.h"
#include "editor/PlugEd.h"
#include "editor/PresetFolder.h"
#include "tests/support/CountedJson.h"
#include "tests/support/HostilePresets.h"
#include "tests/support/TemporaryConfigHome.h"

#include <benchmark/benchmark.h>
#include <cJSON.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

VstIntPtr host(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) { return 0; }

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The user's Presets folder at the scan's limits.
void fillPresetsFolder(const fs::path& presets) {
    const std::string kinds[4] = {
            hostile::chunk(hostile::Cost::Values, false),
            hostile::chunk(hostile::Cost::Text, false),
            hostile::chunk(hostile::Cost::Values, true),
            hostile::chunk(hostile::Cost::Text, true),
    };
    const std::size_t perFolder = kMaxPresetFolderEntries;
    const std::size_t folders = kMaxPresetScanEntries / perFolder;
    for (std::size_t f = 0; f < folders; ++f) {
        const fs::path folder = presets / ("Folder " + std::to_string(f));
        // The folder itself is an entry: one fewer file in the first, so the total is the limit.
        for (std::size_t i = 0; i + (f == 0 ? 1 : 0) < perFolder; ++i) {
            const std::size_t kind = (f + i) % 4;
            writeFile(folder / ("Hostile " + std::to_string(i) + (kind < 2 ? ".qvi" : ".qvb")),
                      kinds[kind]);
        }
    }
}

double peakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void openEditor(benchmark::State& state, bool hostileFolder) {
    TemporaryConfigHome home(hostileFolder ? "bench-presets-hostile" : "bench-presets-empty");
    const fs::path presets = home.dataHome() / "Brindlex" / "Quavorine" / "Presets";
    fs::create_directories(presets);
    if (hostileFolder) fillPresetsFolder(presets);

    setPlugEditorFactory(&makePlugEditor);
    auto plug = std::make_unique<Plug>(&host);
    auto* editor = dynamic_cast<PlugEd*>(plug->getEditor());
    if (editor == nullptr) {
        state.SkipWithError("no product editor");
        return;
    }
    PresetScan scan;  // what one scan reads, measured once beside the timed opens
    {
        const JsonTree root(cJSON_CreateObject());
        buildPresetTree(root.get(), nullptr, nullptr, getPresetsFolders(getPreferences()), scan);
    }

    int window = 0;
    int64_t kept = 0;
    int64_t peak = 0;
    {
        CountedJson counted;
        for (auto _ : state) {
            editor->open(&window);
            kept = CountedJson::live;
            editor->close();
        }
        peak = CountedJson::peak;
    }
    plug.reset();
    setPlugEditorFactory(nullptr);

    constexpr double kMb = 1024.0 * 1024.0;
    state.counters["scan_text_MB"] = static_cast<double>(scan.cost.text) / kMb;
    state.counters["scan_Mvalues"] = static_cast<double>(scan.cost.values) / 1e6;
    state.counters["scan_entries"] = static_cast<double>(scan.entries);
    state.counters["json_peak_MB"] = static_cast<double>(peak) / kMb;
    state.counters["menu_kept_MB"] = static_cast<double>(kept) / kMb;
    state.counters["peak_rss_MB"] = peakRssMb();
}

void BM_OpenEditorEmptyPresets(benchmark::State& state) { openEditor(state, false); }
void BM_OpenEditorPresetsAtTheScansLimits(benchmark::State& state) { openEditor(state, true); }

BENCHMARK(BM_OpenEditorEmptyPresets)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenEditorPresetsAtTheScansLimits)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
