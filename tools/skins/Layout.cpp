// The editor window, element by element. Sizes that the program relies on (window, sections,
// knobs, curve editors, the setup page, every skin image) are fixed; the rest is chosen so that
// the panel reads in aligned columns: nine knob columns 76 pixels apart, the modulation matrix
// under them in rows 25 apart beside its source tabs, and value boxes of one height.
#include "tools/skins/Layout.h"

#include <charconv>
#include <cstdlib>

namespace skins::layout {

using Kind = Decoration::Kind;
using Align = Decoration::Align;

Element::Element(std::string kind, Box box, Element* parent)
    : kind_(std::move(kind)), box_(box), parent_(parent) {}

Element& Element::add(std::string kind, int x, int y, int width, int height) {
    children_.push_back(std::make_unique<Element>(std::move(kind), Box{x, y, width, height}, this));
    return *children_.back();
}

Element& Element::set(std::string_view name, std::string value, bool quoted) {
    for (auto& attribute : attributes_)
        if (attribute.name == name) {
            attribute.value = std::move(value);
            attribute.quoted = quoted;
            return *this;
        }
    attributes_.push_back({std::string(name), std::move(value), quoted});
    return *this;
}

Element& Element::tag(std::string_view name) { return set("tag", std::string(name), false); }
Element& Element::number(std::string_view name, int value) {
    return set(name, std::to_string(value), false);
}
Element& Element::name(std::string_view attribute, std::string_view value) {
    return set(attribute, std::string(value), false);
}
Element& Element::text(std::string_view attribute, std::string_view value) {
    return set(attribute, std::string(value), true);
}
Element& Element::entries(std::string_view attribute, const std::vector<std::string>& entries) {
    std::string joined;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) joined += "\\n";
        joined += entries[i];
    }
    return text(attribute, joined);
}
Element& Element::decorate(Decoration decoration) {
    decorations_.push_back(std::move(decoration));
    return *this;
}

std::string Element::value(std::string_view attribute) const {
    for (const auto& a : attributes_)
        if (a.name == attribute) return a.value;
    return {};
}
int Element::numberOf(std::string_view attribute) const {
    const std::string v = value(attribute);
    int n = 0;
    std::from_chars(v.data(), v.data() + v.size(), n);
    return n;
}
bool Element::has(std::string_view attribute) const {
    for (const auto& a : attributes_)
        if (a.name == attribute) return true;
    return false;
}
Box Element::boxIn(const Element* ancestor) const {
    Box b = box_;
    for (const Element* p = parent_; p != nullptr && p != ancestor; p = p->parent_) {
        b.x += p->box_.x;
        b.y += p->box_.y;
    }
    return b;
}

namespace {

// ---- Geometry shared by both parameter sets ----
constexpr int kColumnLeft = 82;   // left edge of the first knob column's value box
constexpr int kColumnStep = 76;   // knob columns apart
constexpr int kValueWidth = 70;   // value box
constexpr int kValueHeight = 14;  // every value box and text menu
constexpr int kKnobSize = 45;
constexpr int kKnobInset = 13;  // knob left edge in its column (knob centre over the box centre)
constexpr int kKnobTop = 8;     // in the knob group
constexpr int kValueTop = 60;   // in the knob group
constexpr int kMatrixTop[4] = {90, 115, 140, 165};
constexpr int kKnobGroupTop = 28;  // in the set group
constexpr int kBesideKnob = 59;    // small buttons at the knob's upper right, in the column
constexpr int kBesideKnobTop = 10;

int column(int i) { return kColumnLeft + kColumnStep * i; }

const std::vector<std::string> kModeEntries = {
        "Sync Fwd New", "Sync Rev New",  "Sync Fwd Old",  "Sync Rev Old",  "Async Fwd",
        "Async Rev",    "Async Fwd Geo", "Async Rev Geo", "SemiSynch Fwd", "SemiSynch Rev"};
const std::vector<std::string> kDelayModeEntries = {"Bit", "Crunchy", "Modern"};
const std::vector<std::string> kFilterEntries = {"12dB LPF", "24dB LPF", "48dB LPF",
                                                 "12dB HPF", "24dB HPF", "48dB HPF",
                                                 "12dB BPF", "24dB BPF", "12dB Notch"};
const std::vector<std::string> kDelaySyncEntries = {"1/2",   "1/2t",  "1/4.", "1/4",   "1/4t",
                                                    "1/8.",  "1/8",   "1/8t", "1/16.", "1/16",
                                                    "1/16t", "1/32.", "1/32", "1/32t"};
const std::vector<std::string> kSpliceEntries = {"x1", "x2", "x3", "x4", "x5", "x6"};

void caption(Element& e, Box b, std::string text, Align align = Align::Left) {
    e.decorate({Kind::Caption, b, std::move(text), align});
}
void heading(Element& e, Box b, std::string text, Align align = Align::Left) {
    e.decorate({Kind::Heading, b, std::move(text), align});
}
void field(Element& e, Box b) { e.decorate({Kind::Field, b, {}, Align::Left}); }
void menuField(Element& e, Box b) { e.decorate({Kind::MenuField, b, {}, Align::Left}); }

// A value text centred in its box; the box is the element.
Element& valueText(Element& parent, const char* kind, int x, int y, const std::string& tag,
                   bool decorate) {
    Element& e = parent.add(kind, x, y, kValueWidth, kValueHeight).tag(tag);
    if (decorate) field(parent, e.box());
    return e;
}

// One parameter set: suffix "" for set A, "_b" for set B. The two sets lie at the same place
// and only set A carries the painters' decorations (set B would paint the same pixels again).
void parameterSet(Element& section, int page) {
    const std::string s = page == 0 ? "" : "_b";
    const bool deco = page == 0;
    Element& set = section.add("nGroup", 0, 0, kWindowWidth, 223)
                           .tag("kGUIControls")
                           .number("pagenumber", page);

    // The strip menus above the columns they set: shift mode over pitch and smoothing, delay
    // mode over the delay, filter type over frequency and Q.
    set.add("SOptionMenuH", column(0) + 2, 6, 143, 11)
            .tag("kMode" + s)
            .number("background", 600)
            .entries("txt", kModeEntries);
    set.add("SOptionMenuH", column(2) + 2, 6, 67, 11)
            .tag("kDelayMode" + s)
            .number("background", 601)
            .entries("txt", kDelayModeEntries);
    set.add("SOptionMenuH", column(3) + 2, 6, 143, 11)
            .tag("kFiltType" + s)
            .number("background", 602)
            .entries("txt", kFilterEntries);

    Element& knobs = set.add("nGroup", 0, kKnobGroupTop, kWindowWidth, 195);
    static const char* const kCaptions[9] = {"PITCH",    "SMOOTH",  "DELAY", "FREQ",   "Q",
                                             "FEEDBACK", "OUT MIX", "GAIN",  "WET/DRY"};
    static const char* const kKnobTags[9] = {"kPitchShift", "kFadeTime", "kDelay", "kFreq",  "kQ",
                                             "kFeedback",   "kOutMix",   "kGain",  "kWetDry"};
    for (int i = 0; i < 9; ++i) {
        const int x = column(i);
        if (deco) caption(set, {x, 19, kValueWidth, 9}, kCaptions[i], Align::Centre);
        const std::string tag = kKnobTags[i] + s;
        if (i == 0) {
            knobs.add("CEQKnob", x + kKnobInset, kKnobTop, kKnobSize, kKnobSize).tag(tag);
            // The shift reads in percent or cents, or in whole semitones while pitch lock is on.
            for (int lock = 0; lock < 2; ++lock) {
                Element& g = knobs.add("nGroup", x, kValueTop, kValueWidth, kValueHeight)
                                     .tag("kPitchLock" + s)
                                     .number("pagenumber", lock);
                g.add(lock == 0 ? "CEQText" : "CEQTextNote", 0, 0, kValueWidth, kValueHeight)
                        .tag(tag);
            }
            if (deco) field(knobs, {x, kValueTop, kValueWidth, kValueHeight});
        } else if (i == 2) {
            // Free delay time, or a tempo-synced note value with the knob shown disabled.
            for (int sync = 0; sync < 2; ++sync) {
                Element& g = knobs.add("nGroup", x, kKnobTop, kValueWidth,
                                       kValueTop - kKnobTop + kValueHeight)
                                     .tag("kDelaySynch" + s)
                                     .number("pagenumber", sync);
                g.add(sync == 0 ? "CEQKnob" : "CEQKnobD", kKnobInset, 0, kKnobSize, kKnobSize)
                        .tag(tag);
                if (sync == 0) {
                    g.add("CEQText", 0, kValueTop - kKnobTop, kValueWidth, kValueHeight).tag(tag);
                } else {
                    g.add("dMenuC", 0, kValueTop - kKnobTop, kValueWidth, kValueHeight)
                            .tag("kDelaySynchTime" + s)
                            .name("nametag", page == 0 ? "kGUIEditDelay1" : "kGUIEditDelay2")
                            .number("font", 102)
                            .entries("text", kDelaySyncEntries);
                }
            }
            if (deco) field(knobs, {x, kValueTop, kValueWidth, kValueHeight});
        } else {
            knobs.add("CEQKnob", x + kKnobInset, kKnobTop, kKnobSize, kKnobSize).tag(tag);
            valueText(knobs, "CEQText", x, kValueTop, tag, deco);
        }
    }
    // The modulation matrix: one row per source, the destinations in the order of the knobs.
    static const char* const kDestinations[9] = {"2", "8", "3", "5", "6", "4", "9", "7", "1"};
    for (int source = 0; source < 4; ++source)
        for (int i = 0; i < 9; ++i)
            valueText(knobs, "CEQText", column(i), kMatrixTop[source],
                      "kMod" + std::to_string(source + 1) + kDestinations[i] + s, deco);

    set.add("CMovieButton3", column(2) + kBesideKnob, kKnobGroupTop + kBesideKnobTop, 11, 11)
            .tag("kDelaySynch" + s)
            .number("background", 503);
    set.add("CMovieButton3", column(0) + kBesideKnob, kKnobGroupTop + kBesideKnobTop, 11, 12)
            .tag("kPitchLock" + s)
            .number("background", 504);
    // The splice length scalar of the Async modes, beside the smoothing knob.
    set.add("nGroup", column(1) + kBesideKnob - 1, kKnobGroupTop + kBesideKnobTop, 19, 9)
            .tag(page == 0 ? "kGUIShowSpliceScalar1" : "kGUIShowSpliceScalar2")
            .number("pagenumber", 1)
            .add("SOptionMenuH", 0, 0, 19, 9)
            .tag("kSpliceScalar" + s)
            .number("background", 508)
            .entries("txt", kSpliceEntries);
}

// The left column beside the knobs: the stereo mode stack with the set tabs, and the
// modulation source tabs beside the matrix rows.
void leftColumn(Element& section) {
    Element& left = section.add("nGroup", 0, kKnobGroupTop, 68, 195);
    constexpr int kTabX = 3;
    for (int mode = 0; mode < 4; ++mode) {
        Element& page = left.add("nGroup", 0, 10, 68, mode == 3 ? 62 : 46)
                                .tag("kGUIStereoMode")
                                .number("pagenumber", mode);
        if (mode == 0) continue;  // "Stereo": one set, nothing to choose
        page.add("nPage", 6, 7, 35, 34).number("background", 310 + mode);
        for (int set = 0; set < 2; ++set)
            page.add("nHover", kTabX, 3 + 21 * set, 41, 21)
                    .tag("kGUIControls")
                    .number("val", set)
                    .number("background", 306);
        for (int set = 0; set < 2; ++set)
            page.add("nPage", kTabX, 3 + 21 * set, 41, 21)
                    .tag("kGUIControls")
                    .number("pagenumber", set)
                    .number("background", 306);
        for (int set = 0; set < 2; ++set)
            page.add("nGroup", 57, 19, 7, 7)
                    .tag("kGUIControls")
                    .number("pagenumber", set)
                    .add("CKickButton2", 0, 0, 7, 7)
                    .tag(set == 0 ? "kGUICopyToSecond" : "kGUICopyToFirst")
                    .number("heightofoneimage", 7)
                    .number("background", set == 0 ? 703 : 704);
        page.add("CMovieButton3", 46, 9, 8, 29).tag("kGUIEditBoth").number("background", 705);
        if (mode == 3)
            page.add("CMovieButton3", 27, 50, 14, 9).tag("kDualPhase").number("background", 320);
    }
    static const char* const kSources[4] = {"LFO 1", "LFO 2", "LFO 3", "ENV"};
    for (int source = 0; source < 4; ++source) {
        const int y = kMatrixTop[source] - 3;
        left.add("nHover", kTabX, y, 41, 21)
                .tag("kGUIModShow")
                .number("val", source)
                .number("background", 306);
        caption(left, {kTabX, y, 41, 21}, kSources[source], Align::Centre);
    }
    for (int source = 0; source < 4; ++source)
        left.add("nPage", kTabX, kMatrixTop[source] - 3, 41, 21)
                .tag("kGUIModShow")
                .number("pagenumber", source)
                .number("background", 306);
}

// The curve editors' and the envelope's box (the curve's 436 x 277 space) in a modulation page.
// A curve editor draws the handles of points on the box's edges whole, up to its handle margin
// (6 pixels) beyond the box: the box sits that far left of the settings panel (at x 457), and the
// section reaches that far below it.
constexpr Box kGraph{15, 25, 436, 277};
constexpr int kModSectionHeight = kGraph.y + kGraph.height + 7;

// A row of a settings panel: caption at the left, the control's value box at x 150.
constexpr int kRowCaption = 16;
constexpr int kRowBox = 150;
constexpr int kRowBoxWidth = 140;
constexpr int kRowInset = 4;  // left-aligned texts start inside their box

Element& panelRow(Element& panel, const char* kind, int y, const std::string& tag,
                  const char* label, int boxWidth = kRowBoxWidth) {
    if (label != nullptr) caption(panel, {kRowCaption, y, kRowBox - kRowCaption, 14}, label);
    const bool menu = std::string_view(kind) != "CEQTextL";
    const Box box{kRowBox, y, boxWidth, kValueHeight};
    if (menu)
        menuField(panel, box);
    else
        field(panel, box);
    Element& e = panel.add(kind, kRowBox + kRowInset, y, boxWidth - 2 * kRowInset, kValueHeight)
                         .tag(tag);
    if (menu) e.number("font", 102);
    return e;
}

std::vector<std::string> numbers(int from, int to) {
    std::vector<std::string> v;
    for (int i = from; i <= to; ++i) v.push_back(std::to_string(i));
    return v;
}

void lfoPage(Element& stack, int lfo) {
    const std::string n = std::to_string(lfo + 1);
    Element& page = stack.add("nGroup", 0, 0, kWindowWidth, kModSectionHeight)
                            .tag("kGUIModShow")
                            .number("pagenumber", lfo);
    page.add("nPage", 304, 0, 167, 13).number("background", 303 + lfo);
    Element& panel = page.add("nPage", 457, 21, 305, 285).number("background", 301);
    page.add("BGraph", kGraph.x, kGraph.y, kGraph.width, kGraph.height).tag("kGUILFOGraph" + n);

    constexpr int kStep = 21;
    int y = 14;
    panelRow(panel, "nMenu", y, "kGUILFOShape" + n, "Shape")
            .entries("text", {"Square", "Triangle", "Saw", "RevSaw", "Sine", "Random", "C Random",
                              "C Rnd S", "Custom"});
    y += kStep;
    panelRow(panel, "dMenu", y, "kSync" + n, "Sync")
            .name("nametag", "kGUIEditSync" + n)
            .entries("text", {"Free", "-", "16 bars", "8 bars", "4 bars", "2 bars", "1 bar", "1/2",
                              "1/4", "1/8", "1/16", "1/32", "1/64"});
    y += kStep;
    // The row's caption says what the stack below shows: the note timing while synced, the
    // rate while free. Its frames are as high as the face's cell with a row above, so that the
    // descender of "Timing" stays in its own frame.
    panel.add("CMovieBitmap2", kRowCaption, y + 2, 77, kFreeSyncCaptionHeight)
            .tag("kSynchFree" + n)
            .number("heightofoneimage", kFreeSyncCaptionHeight)
            .number("subpixmaps", 2)
            .number("background", 308);
    // The timing menu's page draws the box's drop mark over the panel's plain box, which the
    // rate's text shows without one.
    for (int free = 0; free < 2; ++free) {
        const Box inner{kRowBox + kRowInset, y, kRowBoxWidth - 2 * kRowInset, kValueHeight};
        Element& g = (free == 0 ? panel.add("nPage", inner.x, inner.y, inner.width, inner.height)
                                          .number("background", 321)
                                : panel.add("nGroup", inner.x, inner.y, inner.width, inner.height))
                             .tag("kSynchFree" + n)
                             .number("pagenumber", free);
        if (free == 0) {
            g.decorate(
                    {Kind::DropMark, {-kRowInset, 0, kRowBoxWidth, kValueHeight}, {}, Align::Left});
            g.add("nMenu", 0, 0, inner.width, kValueHeight)
                    .tag("kTrip" + n)
                    .number("font", 102)
                    .entries("text", {"None", "Dotted", "Triplet"});
        } else {
            g.add("CEQTextL", 0, 0, inner.width, kValueHeight).tag("kSynchFreeFreq" + n);
        }
    }
    field(panel, {kRowBox, y, kRowBoxWidth, kValueHeight});
    y += kStep;
    panelRow(panel, "CEQTextL", y, "kSwing" + n, "Swing");
    y += kStep;
    panelRow(panel, "CEQTextL", y, "kSmooth" + n, "Smooth");
    y += kStep;
    panelRow(panel, "CEQTextL", y, "kPhase" + n, "Phase");
    y += kStep;
    panelRow(panel, "nMenu", y, "kPolarity" + n, "Polarity").entries("text", {"+/-", "+", "- "});
    y += kStep;
    static const char* const kOthers[3][4] = {
            {"LFO2", "LFO3", "G0", ""}, {"LFO1", "LFO3", "A0", ""}, {"LFO1", "LFO2", "B0", ""}};
    const auto* o = kOthers[lfo];
    panelRow(panel, "nMenu", y, "kRetriggerType" + n, "Retrigger", 116)
            .entries("text",
                     {"0", std::string(o[0]) + "+", std::string(o[0]) + "-",
                      std::string(o[1]) + "+", std::string(o[1]) + "-",
                      std::string("MIDI ") + o[2] + "+", std::string("MIDI ") + o[2] + "-"});
    panel.add("CKickButton2", kRowBox + kRowBoxWidth - 13, y, 13, 14)
            .tag("kRetrigger" + n)
            .number("heightofoneimage", 14)
            .number("background", 309);
    y += kStep + 4;
    heading(panel, {kRowCaption, y, 60, 9}, "CURVE GRID");
    panel.decorate({Kind::Divider,
                    {kRowCaption + 70, y + 4, 305 - kRowCaption * 2 - 70, 1},
                    {},
                    Align::Left});
    y += 14;
    panelRow(panel, "nMenu", y, "kGUISubdivideX", "Divide X").entries("text", numbers(0, 15));
    y += kStep;
    panelRow(panel, "nMenu", y, "kGUISubdivideY", "Divide Y").entries("text", numbers(0, 15));
    y += kStep;
    panelRow(panel, "nMenu", y, "kGUISnap", "Snap").entries("text", {"Off", "On"});
}

void envelopePage(Element& stack) {
    Element& page = stack.add("nGroup", 0, 0, kWindowWidth, kModSectionHeight)
                            .tag("kGUIModShow")
                            .number("pagenumber", 3);
    page.add("nPage", 304, 0, 167, 13).number("background", 302);
    Element& panel = page.add("nPage", 457, 21, 305, 285).number("background", 307);
    page.add("EnvGraph", kGraph.x, kGraph.y, kGraph.width, kGraph.height)
            .tag("kGUIEnvFollowerGraph");
    int y = 14;
    panelRow(panel, "nMenu", y, "kEnvSource", "Source").entries("text", {"Int+Ext", "Ext", "Int"});
    static const char* const kRows[5][2] = {{"kEnvLPF", "Low Pass"},
                                            {"kEnvAttack", "Attack"},
                                            {"kEnvRelease", "Release"},
                                            {"kEnvThresh", "Threshold"},
                                            {"kEnvScale", "Scale"}};
    for (const auto& row : kRows) {
        y += 21;
        panelRow(panel, "CEQTextL", y, row[0], row[1]);
    }
}

// The top panel: sound character, routing and the preset sequencer, each in a section.
void topPanel(Element& root) {
    Element& panel = root.add("nGroup", 0, kTopBarHeight, kWindowWidth, 110)
                             .tag("kGUIPanel")
                             .number("pagenumber", 1);
    const auto section = [&](int x, int width, const char* title) {
        panel.decorate({Kind::Section, {x, 4, width, 96}, {}, Align::Left});
        heading(panel, {x + 10, 9, width - 20, 9}, title);
    };
    // The slid-in preset box hangs over the middle of the panel's top rows (x 225 to 550, down to
    // the panel's row 24): the routing section's heading lies under it whole, the sequencer's
    // begins right of it, and the first row of controls starts below it.
    section(12, 250, "CHARACTER");
    section(272, 270, "ROUTING");
    section(552, 212, "PRESET SEQUENCER");

    constexpr int kFirstRow = kPresetBoxHeight;  // in the panel, whose top is the bar's bottom
    static const char* const kSliders[3][2] = {{"kDistortion", "Distortion"},
                                               {"kAliasing", "Aliasing"},
                                               {"kDelaySmooth", "Delay Glide"}};
    for (int i = 0; i < 3; ++i) {
        const int y = kFirstRow + 25 * i;
        caption(panel, {24, y, 76, 23}, kSliders[i][1]);
        panel.decorate({Kind::Groove, {100, y, 148, 23}, {}, Align::Left});
        panel.add("CEQHSlider", 100, y, 148, 23)
                .tag(kSliders[i][0])
                .number("handle", 402)
                .number("rangehandle", 148)
                .number("style", 8);
    }

    constexpr int kRouteBox = 390;
    caption(panel, {284, kFirstRow, 100, 24}, "Topology");
    panel.add("SOptionMenu", kRouteBox, kFirstRow, 92, 24)
            .tag("kTopology")
            .number("background", 603)
            .entries("txt", {"Delay (FB), Filter", "Delay, Filter (FB)", "Filter, Delay (FB)",
                             "Delay (FB) | Filter"});
    const auto textMenu = [&](int captionX, int boxX, int boxWidth, int y, const char* tag,
                              const char* label, const std::vector<std::string>& entries) {
        caption(panel, {captionX, y, boxX - captionX, 14}, label);
        menuField(panel, {boxX, y, boxWidth, kValueHeight});
        panel.add("nMenu", boxX + kRowInset, y, boxWidth - 2 * kRowInset, kValueHeight)
                .tag(tag)
                .number("font", 102)
                .entries("text", entries);
    };
    textMenu(284, kRouteBox, 100, kFirstRow + 35, "kGainPoint", "Gain Stage",
             {"Input", "Shifter", "Delay", "Filter", "Mix"});
    textMenu(284, kRouteBox, 100, kFirstRow + 55, "kFXMixPoint", "FX Mix Point",
             {"Delay", "Filter"});

    constexpr int kSeqCaption = 564, kSeqBox = 656, kSeqBoxWidth = 98;
    textMenu(kSeqCaption, kSeqBox, kSeqBoxWidth, kFirstRow, "kPresetSequence", "Sequencer",
             {"Off", "On"});
    textMenu(kSeqCaption, kSeqBox, kSeqBoxWidth, kFirstRow + 18, "kSequenceRate", "Step Length",
             {"16 bars", "8 bars", "4 bars", "2 bars", "1 bar", "1/2", "1/4"});
    textMenu(kSeqCaption, kSeqBox, kSeqBoxWidth, kFirstRow + 36, "kSequenceRateDot", "Timing",
             {"None", "Dotted", "Triplet"});
    textMenu(kSeqCaption, kSeqBox, kSeqBoxWidth, kFirstRow + 54, "kSequenceRandom", "Random Order",
             {"Off", "On"});
}

void presetBox(Element& root) {
    Element& box = root.add("nPage", (kWindowWidth - kPresetBoxWidth) / 2, -5, kPresetBoxWidth,
                            kPresetBoxHeight)
                           .tag("kGUIPresetBox")
                           .number("pagenumber", 0)
                           .number("background", 211);
    box.add("CKickButton2", 9, 6, 13, 14)
            .tag("kGUIPresetPrev")
            .number("heightofoneimage", 14)
            .number("background", 505);
    box.add("CPresetMenu", 25, 4, 172, 18)
            .tag("kGUIPresetMenu")
            .number("background", 506)
            .number("font", 101);
    box.add("CKickButton2", 200, 6, 13, 14)
            .tag("kGUIPresetNext")
            .number("heightofoneimage", 14)
            .number("background", 507);
    static const char* const kButtons[2][2] = {{"kGUISavePreset", "kGUILoadPreset"},
                                               {"kGUISave", "kGUILoad"}};
    for (int bank = 0; bank < 2; ++bank) {
        Element& g = box.add("nGroup", 222, 1, 50, kFileButtonHeight)
                             .tag("kGUIBankOrPreset")
                             .number("pagenumber", bank);
        g.add("CKickButton2", 0, 0, 24, kFileButtonHeight)
                .tag(kButtons[bank][0])
                .number("heightofoneimage", kFileButtonHeight)
                .number("background", 501);
        g.add("CKickButton2", 26, 0, 24, kFileButtonHeight)
                .tag(kButtons[bank][1])
                .number("heightofoneimage", kFileButtonHeight)
                .number("background", 502);
    }
    box.add("nHoverButton", 280, 9, 33, 7).tag("kGUIBankOrPreset").number("background", 212);
}

void topBar(Element& root) {
    root.add("nPage", 0, 0, 169, kTopBarHeight)
            .number("background", 901)
            .add("nPageSelect", 0, 0, 169, kTopBarHeight)
            .tag("kGUIAbout")
            .number("val", 1);
    // The buttons' page starts where their widths add up to the window's right edge.
    constexpr int kButtonsLeft = kWindowWidth - 392;
    root.add("nTiled", 169, 0, kButtonsLeft - 169, kTopBarHeight).number("background", 900);
    Element& bar = root.add("nPage", kButtonsLeft, 0, 392, kTopBarHeight);
    struct Button {
        const char* kind;
        const char* tag;
        int background, width;
    };
    // The panel, preset box and setup keys are two-state: each is lit while its page shows
    // (also when something else opened it), so one click always toggles the page.
    static const Button kButtons[] = {
            {"CMovieButton3", "kMIDIEnable", 809, 43},    {"CKickButton2", "kGUIFlat", 807, 41},
            {"CKickButton2", "kGUIUndo", 806, 26},        {"CKickButton2", "kGUIRedo", 805, 26},
            {"SOptionMenu", "kGUIStereoMode", 802, 78},   {"CMovieButton3", "kGUIPanel", 801, 49},
            {"CMovieButton3", "kGUIPresetPage", 810, 53}, {"CMovieButton3", "kGUISetup", 808, 49},
            {"CMovieButton3", "kBypass", 804, 27}};
    int x = 0;
    for (const Button& b : kButtons) {
        Element& e = bar.add(b.kind, x, 0, b.width, kTopBarHeight).tag(b.tag);
        if (std::string_view(b.kind) == "CKickButton2") e.number("heightofoneimage", kTopBarHeight);
        e.number("background", b.background);
        if (std::string_view(b.kind) == "SOptionMenu")
            e.entries("txt", {"Stereo", "L+R", "M+S", "Dual"});
        x += b.width;
    }
}

std::unique_ptr<Element> build() {
    auto ui = std::make_unique<Element>("ui", Box{}, nullptr);
    Element& root = ui->add("nPage", 0, 0, kWindowWidth, kWindowHeight).number("background", 300);

    topPanel(root);

    Element& main =
            root.add("nGroup", 0, kMainSectionTop, kWindowWidth, 223).tag("kGUIMainSection");
    parameterSet(main, 0);
    parameterSet(main, 1);
    leftColumn(main);

    presetBox(root);
    topBar(root);

    Element& mod = root.add("nGroup", 0, kModSectionTop, kWindowWidth, kModSectionHeight)
                           .tag("kGUIModSection");
    mod.decorate({Kind::Well, kGraph, {}, Align::Left});
    for (int lfo = 0; lfo < 3; ++lfo) lfoPage(mod, lfo);
    envelopePage(mod);

    // The setup page: a shade over everything below the top bar that takes all input, so the
    // editor behind it cannot be changed while the dialog shows, and the dialog on it.
    root.add("nModalPage", 0, kTopBarHeight, kWindowWidth, kWindowHeight - kTopBarHeight)
            .tag("kGUISetup")
            .number("pagenumber", 1)
            .number("background", 401);
    Element& dialog = root.add("nDraggablePage", 59, 82, 497, 321)
                              .tag("kGUISetup")
                              .number("pagenumber", 1)
                              .number("background", 400);
    dialog.add("nPageSelect", 465, 0, 32, 30).tag("kGUISetup").number("val", 0);
    dialog.add("SetupWindow", 11, 29, 475, 268);
    return ui;
}

void writeElement(const Element& e, int depth, std::string& out) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += '<';
    out += e.kind();
    const Box& b = e.box();
    out += " x=" + std::to_string(b.x) + " y=" + std::to_string(b.y) +
           " width=" + std::to_string(b.width) + " height=" + std::to_string(b.height);
    for (const auto& a : e.attributes()) {
        out += ' ';
        out += a.name;
        out += '=';
        if (a.quoted) out += '"';
        out += a.value;
        if (a.quoted) out += '"';
    }
    if (e.children().empty()) {
        out += " />\n";
        return;
    }
    out += ">\n";
    for (const auto& child : e.children()) writeElement(*child, depth + 1, out);
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += "</" + e.kind() + ">\n";
}

void collect(const Element& e, std::vector<const Element*>& out) {
    out.push_back(&e);
    for (const auto& child : e.children()) collect(*child, out);
}

}  // namespace

const Element& editorLayout() {
    static const std::unique_ptr<Element> layout = build();
    return *layout;
}

std::string writeLayoutText(const Element& root) {
    std::string out = "<ui>\n";
    for (const auto& child : root.children()) writeElement(*child, 1, out);
    out += "</ui>\n";
    return out;
}

std::vector<const Element*> allElements(const Element& root) {
    std::vector<const Element*> out;
    collect(root, out);
    return out;
}

}  // namespace skins::layout
