#include "platform/vstgui/Providers.h"

#include "platform/vstgui/COptionMenu.h"
#include "platform/vstgui/CParamDisplay.h"

namespace {

// Borrowed pointers: nothing here deletes them, so a provider must outlive its installation.
IPopupMenuProvider* popupProvider = nullptr;
ITextEditProvider* textProvider = nullptr;
IFileSelectorProvider* fileProvider = nullptr;

}  // namespace

void setPopupMenuProvider(IPopupMenuProvider* provider) { popupProvider = provider; }
IPopupMenuProvider* getPopupMenuProvider() { return popupProvider; }
void setTextEditProvider(ITextEditProvider* provider) { textProvider = provider; }
ITextEditProvider* getTextEditProvider() { return textProvider; }
void setFileSelectorProvider(IFileSelectorProvider* provider) { fileProvider = provider; }
IFileSelectorProvider* getFileSelectorProvider() { return fileProvider; }

bool ScriptedPopupMenu::popup(COptionMenu& menu, const CPoint& where, COptionMenu*& chosenMenu,
                              int32_t& chosenIndex) {
    int32_t checked = -1;
    for (int32_t i = 0; i < menu.getNbEntries() && checked < 0; ++i)
        if (menu.isCheckEntry(i)) checked = i;
    shown.push_back({&menu, where, menu.getNbEntries(), checked});
    if (answers.empty()) return false;
    const std::vector<int32_t> path = std::move(answers.front());
    answers.pop_front();
    if (path.empty()) return false;
    COptionMenu* current = &menu;
    // All but the last index lead into submenus: {5, 2, 1} enters entry 5, then its entry 2, and
    // reports index 1 there. A step without a submenu chooses nothing, though the answer is
    // already used up.
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        CMenuItem* item = current->getEntry(path[i]);
        if (item == nullptr || item->getSubmenu() == nullptr) return false;
        current = item->getSubmenu();
    }
    chosenMenu = current;
    chosenIndex = path.back();
    return true;
}

bool ScriptedTextEdit::editText(CTextEdit&, const CRect& rect, std::string& text) {
    openedWith.push_back(text);
    openedAt.push_back(rect);
    if (answers.empty()) return false;
    Answer answer = std::move(answers.front());
    answers.pop_front();
    text = std::move(answer.text);
    return answer.withReturn;
}

std::optional<std::string> ScriptedFileSelector::selectFile(const CFileSelectorRequest& request) {
    requests.push_back(request);
    if (answers.empty()) return std::nullopt;
    std::optional<std::string> path = std::move(answers.front());
    answers.pop_front();
    return path;
}

ScopedProviders::ScopedProviders(IPopupMenuProvider* popup, ITextEditProvider* text,
                                 IFileSelectorProvider* files)
    : oldPopup(popupProvider), oldText(textProvider), oldFiles(fileProvider) {
    popupProvider = popup;
    textProvider = text;
    fileProvider = files;
}

ScopedProviders::~ScopedProviders() {
    popupProvider = oldPopup;
    textProvider = oldText;
    fileProvider = oldFiles;
}
