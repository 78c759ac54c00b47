#pragma once
// A host callback for tests: records every request (opcode, index, value, opt) an effect sends
// and answers from a table the test sets. Attach it to an effect's record after construction, as
// the host adapter does; until then the effect's requests reach no host.

#include <map>
#include <ostream>
#include <vector>

#include "platform/vst/AEffect.h"
#include "platform/vst/VstRecords.h"

struct HostCall {
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    float opt;

    bool operator==(const HostCall&) const = default;
};

inline void PrintTo(const HostCall& c, std::ostream* os) {
    *os << "{opcode " << c.opcode << ", index " << c.index << ", value " << c.value << ", opt "
        << c.opt << "}";
}

class RecordingHost {
public:
    static VstIntPtr callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                              void* ptr, float opt) {
        if (!effect || !effect->user) return 0;
        return static_cast<RecordingHost*>(effect->user)->take(opcode, index, value, ptr, opt);
    }

    void attach(AEffect* effect) { effect->user = this; }

    // Only these opcodes are recorded when the set is not empty.
    void recordOnly(std::vector<VstInt32> opcodes) { filter_ = std::move(opcodes); }
    void answer(VstInt32 opcode, VstIntPtr result) { answers_[opcode] = result; }
    void answerTime(VstTimeInfo* info) {
        answers_[audioMasterGetTime] = reinterpret_cast<VstIntPtr>(info);
    }
    void clear() { calls.clear(); }

    std::vector<HostCall> calls;

private:
    VstIntPtr take(VstInt32 opcode, VstInt32 index, VstIntPtr value, void*, float opt) {
        bool wanted = filter_.empty();
        for (VstInt32 f : filter_) wanted = wanted || f == opcode;
        if (wanted) calls.push_back({opcode, index, value, opt});
        const auto found = answers_.find(opcode);
        return found == answers_.end() ? 0 : found->second;
    }

    std::vector<VstInt32> filter_;
    std::map<VstInt32, VstIntPtr> answers_;
};
