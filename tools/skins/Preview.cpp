#include "tools/skins/Preview.h"

#include <algorithm>
#include <map>

#include "tools/skins/Canvas.h"
#include "tools/skins/GlyphStrip.h"
#include "tools/skins/Layout.h"
#include "tools/skins/Skins.h"

namespace skins {

namespace {

using layout::Element;

class Composer {
public:
    Composer(const std::map<std::string, int>& state, std::string& error)
        : state_(state), error_(error), canvas_(layout::kWindowWidth, layout::kWindowHeight) {
        small_ = image(101);
        large_ = image(102);
    }

    Image run() {
        const Element& root = *layout::editorLayout().children().front();
        const bool panel = value("kGUIPanel") != 0;
        draw(root, 0, 0, panel);
        if (!error_.empty()) return {};
        Image out = canvas_.toImage(false);
        if (!panel) {
            // Without the panel the window is shorter by the panel's rows: its last rows go.
            out.height -= layout::kPanelRowsRemoved;
            out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
        }
        return out;
    }

private:
    int value(const std::string& tag) const {
        const auto it = state_.find(tag);
        return it == state_.end() ? 0 : it->second;
    }

    const Image& image(int id) {
        auto it = cache_.find(id);
        if (it != cache_.end()) return it->second;
        const Skin* skin = findSkin(id);
        Image made;
        if (skin == nullptr)
            error_ = "no skin image " + std::to_string(id);
        else
            made = skin->make(error_);
        return cache_.emplace(id, std::move(made)).first->second;
    }

    bool shown(const Element& e) const {
        if (!e.has("pagenumber")) return true;
        const std::string tag = e.value("tag");
        if (tag == "kGUIControls" && value("kGUIStereoMode") == 0)
            return e.numberOf("pagenumber") == 0;
        return value(tag) == e.numberOf("pagenumber");
    }

    void valueText(const Element& e, int x, int y, const std::string& number,
                   const std::string& unit, bool left) {
        const GlyphFace face(large_);
        const int w = face.measure(number) + face.measure(unit);
        const int tx = x + (left ? 0 : (e.box().width - w) / 2);
        const int ty = y + (e.box().height - 7) / 2;
        canvas_.drawText(face, number, tx, ty, rgb(0xffffff));
        canvas_.drawText(face, unit, tx + face.measure(number), ty, rgb(layout::kAccent));
    }

    void draw(const Element& e, int ox, int oy, bool panel) {
        if (!shown(e)) return;
        int x = ox + e.box().x, y = oy + e.box().y;
        // Without the top panel everything below it moves up.
        if (!panel && (e.value("tag") == "kGUIMainSection" || e.value("tag") == "kGUIModSection"))
            y -= layout::kPanelRowsRemoved;
        const std::string& k = e.kind();
        const int bg = e.numberOf("background");
        const int w = e.box().width, h = e.box().height;
        if (layout::drawsBackground(k) && bg != 0) {
            const int id = bg == 300 && !panel ? 310 : bg;
            canvas_.drawImage(image(id), x, y);
        } else if (k == "nTiled") {
            for (int i = 0; i < w; ++i) canvas_.drawImage(image(bg), x + i, y);
        } else if (k == "CEQKnob") {
            canvas_.drawImage(image(700), x, y, 0, 45 * 40, 45, 45);
        } else if (k == "CEQKnobD") {
            canvas_.drawImage(image(701), x, y, 0, 0, 45, 45);
        } else if (k == "CKickButton2" || k == "CMovieButton3" || k == "nHoverButton" ||
                   k == "CMovieBitmap2" || k == "SOptionMenu" || k == "SOptionMenuH") {
            // A two-state button shows the state of its tag.
            const int frame = k == "CMovieButton3" ? std::min(value(e.value("tag")), 1) : 0;
            canvas_.drawImage(image(bg), x, y, 0, frame * h, w, h);
        } else if (k == "CEQHSlider") {
            canvas_.drawImage(image(402), x + 66, y);
        } else if (k == "CEQText" || k == "CEQTextL") {
            const std::string tag = e.value("tag");
            if (tag.rfind("kMod", 0) == 0 && tag != "kMode" && tag != "kMode_b")
                valueText(e, x, y, "0.00", "", false);
            else
                valueText(e, x, y, "12.50", " ms", k == "CEQTextL");
        } else if (k == "CEQTextNote") {
            valueText(e, x, y, "", "+7", false);
        } else if (k == "nMenu" || k == "dMenu" || k == "dMenuC") {
            std::string first = e.value("text");
            first = first.substr(0, first.find("\\n"));
            const GlyphFace face(large_);
            const int tx = k == "dMenuC" ? x + (w - face.measure(first)) / 2 : x;
            canvas_.drawText(face, first, tx, y + (h - 7) / 2, rgb(0xffffff));
        } else if (k == "CPresetMenu") {
            canvas_.drawImage(image(bg), x, y);
            const GlyphFace face(small_);
            canvas_.drawText(face, "001 - Init", x + 2, y + (h - 7) / 2, rgb(0xc0c0c0));
        }
        for (const auto& child : e.children()) draw(*child, x, y, panel);
    }

    const std::map<std::string, int>& state_;
    std::string& error_;
    Canvas canvas_;
    std::map<int, Image> cache_;
    Image small_, large_;
};

}  // namespace

Image previewWindow(const std::map<std::string, int>& state, std::string& error) {
    Composer composer(state, error);
    if (!error.empty()) return {};
    return composer.run();
}

}  // namespace skins
