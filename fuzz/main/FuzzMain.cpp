// One libFuzzer program: the target named at build time (QUAVORINE_FUZZ_TARGET).
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzSetUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!fuzzOne(QUAVORINE_FUZZ_TARGET, data, size))
        fuzzFail(QUAVORINE_FUZZ_TARGET, "no such target");
    return 0;
}
