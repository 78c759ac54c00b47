#pragma once
// The modal open or save dialog. The request record is the effect format's; the dialog itself
// is the file selector provider that the host installs (Providers.h).

#include "platform/vst/AEffect.h"

#include <string>

class AudioEffectX;

// "~/Desktop" at the start of a path stands for the home's Desktop folder where it exists, else
// for the home itself; "~" alone, or followed by "/", for the home. Without a home the path
// stays as it is.
std::string expandHome(const std::string& path);

// One file type of a request: the extension goes in the DOS and Unix types (without dot).
struct VstFileType {
    char name[128] = {};
    char macType[8] = {};
    char dosType[8] = {};
    char unixType[8] = {};
    char mimeType1[128] = {};
    char mimeType2[128] = {};
};

enum VstFileSelectCommand : VstInt32 {
    kVstFileLoad = 0,
    kVstFileSave = 1,
    kVstMultipleFilesLoad = 2,
    kVstDirectorySelect = 3,
};

enum VstFileSelectType : VstInt32 {
    kVstFileType = 0,
};

struct VstFileSelect {
    VstInt32 command = kVstFileLoad;  // VstFileSelectCommand
    VstInt32 type = kVstFileType;
    VstIntPtr macCreator = 0;
    VstInt32 nbFileTypes = 0;
    VstFileType* fileTypes = nullptr;
    char title[1024] = {};
    char* initialPath = nullptr;
    // The caller's buffer for the chosen path and its size in bytes (with the terminating
    // zero). A path that does not fit is refused.
    char* returnPath = nullptr;
    VstInt32 sizeReturnPath = 0;
    char** returnMultiplePaths = nullptr;
    VstInt32 nbReturnPath = 0;
    VstIntPtr reserved = 0;
};

class CFileSelector {
public:
    explicit CFileSelector(AudioEffectX* effect) : effect(effect) {}
    // Runs the dialog, the initial path's "~/Desktop" (or "~") turned into the home's folder
    // first: 1 when a file was chosen (its path, zero-terminated, in returnPath),
    // 0 when cancelled, without a provider, for a request other than load or save, without a
    // return buffer, or when the path does not fit in it.
    VstInt32 run(VstFileSelect* request);

private:
    AudioEffectX* effect;
};
