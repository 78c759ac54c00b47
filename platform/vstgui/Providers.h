#pragma once
// The modal parts of the toolkit ask providers that the host installs: the pop-up menu of
// COptionMenu, the typing field of CTextEdit and the file dialog of CFileSelector. A window
// host shows them for real; a headless host or a test scripts them. Providers are process-wide
// and used on the UI thread; without one, a pop-up chooses nothing, a typing field closes
// without Return and a file dialog gives no file.

#include "platform/vstgui/VSTGUIBase.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

class COptionMenu;
class CTextEdit;

class IPopupMenuProvider {
public:
    virtual ~IPopupMenuProvider() = default;
    // Shows menu (with its submenus) at where (frame coordinates). On a choice, sets the menu
    // that holds the chosen entry (menu itself or one of its submenus, at any depth) and the
    // entry's index in it (separators counted) and answers true; false when nothing was chosen.
    virtual bool popup(COptionMenu& menu, const CPoint& where, COptionMenu*& chosenMenu,
                       int32_t& chosenIndex) = 0;
};

class ITextEditProvider {
public:
    virtual ~ITextEditProvider() = default;
    // The typing field opens over rect (frame coordinates) holding text; on return text holds
    // what was typed. True when the field was closed with Return, false otherwise (Escape or
    // focus moved away).
    virtual bool editText(CTextEdit& field, const CRect& rect, std::string& text) = 0;
};

struct CFileSelectorRequest {
    bool save = false;  // a save dialog, else an open dialog
    std::string title;
    std::string initialPath;
    std::vector<std::string> extensions;  // without the dot
};

class IFileSelectorProvider {
public:
    virtual ~IFileSelectorProvider() = default;
    // The chosen path, or nothing when the dialog was cancelled.
    virtual std::optional<std::string> selectFile(const CFileSelectorRequest& request) = 0;
};

void setPopupMenuProvider(IPopupMenuProvider* provider);
IPopupMenuProvider* getPopupMenuProvider();
void setTextEditProvider(ITextEditProvider* provider);
ITextEditProvider* getTextEditProvider();
void setFileSelectorProvider(IFileSelectorProvider* provider);
IFileSelectorProvider* getFileSelectorProvider();

// ---- Scripted providers for tests and headless hosts ----

// Answers pop-ups from a queue of paths: {3} picks entry 3 of the menu, {5, 2} entry 2 of
// the submenu behind entry 5. An empty path, or an empty queue, chooses nothing. Records the
// menus it was shown and where.
class ScriptedPopupMenu : public IPopupMenuProvider {
public:
    bool popup(COptionMenu& menu, const CPoint& where, COptionMenu*& chosenMenu,
               int32_t& chosenIndex) override;
    void choose(std::vector<int32_t> path) { answers.push_back(std::move(path)); }
    struct Shown {
        COptionMenu* menu;
        CPoint where;
        int32_t entries;
        int32_t checkedEntry;  // the first checked entry, -1 for none
    };
    std::vector<Shown> shown;
    std::deque<std::vector<int32_t>> answers;
};

// Answers typing fields from a queue of (text, closed with Return); with an empty queue the
// field closes without Return and unchanged. Records the texts the fields opened with.
class ScriptedTextEdit : public ITextEditProvider {
public:
    bool editText(CTextEdit& field, const CRect& rect, std::string& text) override;
    void type(std::string text, bool withReturn = true) {
        answers.push_back({std::move(text), withReturn});
    }
    struct Answer {
        std::string text;
        bool withReturn;
    };
    std::vector<std::string> openedWith;
    std::vector<CRect> openedAt;
    std::deque<Answer> answers;
};

// Answers file dialogs from a queue of paths (nothing: cancelled); records every request.
class ScriptedFileSelector : public IFileSelectorProvider {
public:
    std::optional<std::string> selectFile(const CFileSelectorRequest& request) override;
    void answer(std::optional<std::string> path) { answers.push_back(std::move(path)); }
    std::vector<CFileSelectorRequest> requests;
    std::deque<std::optional<std::string>> answers;
};

// Installs providers for one scope and restores the previous ones.
class ScopedProviders {
public:
    ScopedProviders(IPopupMenuProvider* popup, ITextEditProvider* text,
                    IFileSelectorProvider* files);
    ~ScopedProviders();
    ScopedProviders(const ScopedProviders&) = delete;
    ScopedProviders& operator=(const ScopedProviders&) = delete;

private:
    IPopupMenuProvider* oldPopup;
    ITextEditProvider* oldText;
    IFileSelectorProvider* oldFiles;
};
