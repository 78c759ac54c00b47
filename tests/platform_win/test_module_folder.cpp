#include "platform/win/ModuleFolder.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace win;

TEST(ModuleFolder, ProgramFindsItsOwnFolder) {
    const fs::path exe = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(fs::path(moduleFileName()), exe);
    EXPECT_EQ(fs::path(moduleFolder()), exe.parent_path());
}

TEST(ModuleFolder, LoadedLibraryFindsItsOwnFolder) {
    void* library = ::dlopen(QUAVORINE_PROBE_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    using Probe = const char* (*)();
    auto probe = reinterpret_cast<Probe>(::dlsym(library, "probeModuleFolder"));
    ASSERT_NE(probe, nullptr);
    // The built-in path may hold links or dots, so it is resolved before the comparison.
    const fs::path expected = fs::weakly_canonical(fs::path(QUAVORINE_PROBE_MODULE)).parent_path();
    EXPECT_EQ(fs::path(probe()), expected);
    // The two folders must differ, or a lookup that returned the program's folder would pass as
    // well.
    EXPECT_NE(expected, fs::read_symlink("/proc/self/exe").parent_path());
    ::dlclose(library);
}

TEST(ModuleFolder, JoinPath) {
    struct Case {
        const char* folder;
        const char* name;
        const char* joined;
    };
    const Case cases[] = {
            {"/data/Quavorine", "Default Bank.qvb", "/data/Quavorine/Default Bank.qvb"},
            {"/data/Quavorine/", "Factory Bank.qvb", "/data/Quavorine/Factory Bank.qvb"},
            {"", "Presets", "Presets"},
            {"/", "x", "/x"},
    };
    for (const Case& c : cases) EXPECT_EQ(joinPath(c.folder, c.name), c.joined);
}
