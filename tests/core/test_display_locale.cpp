#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <locale>
#include <string>

#include "core/ParameterTable.h"

namespace {

struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

// Sets the process locale to one with a decimal comma for the C and C++ libraries, and restores
// the previous one afterwards. The C side needs a system locale; the C++ side always works.
class CommaLocale {
public:
    CommaLocale()
        : previousCpp_(std::locale::global(std::locale(std::locale::classic(), new CommaPunct))) {
        const char* current = std::setlocale(LC_ALL, nullptr);
        previousC_ = current ? current : "C";
        for (const char* name :
             {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "nl_NL.UTF-8", "ru_RU.UTF-8"})
            if (std::setlocale(LC_ALL, name)) {
                char probe[16];
                std::snprintf(probe, sizeof probe, "%.1f", 0.5);
                if (std::string(probe) == "0,5") {
                    cLocale_ = name;
                    break;
                }
            }
    }
    ~CommaLocale() {
        std::setlocale(LC_ALL, previousC_.c_str());
        std::locale::global(previousCpp_);
    }
    bool hasCLocale() const { return !cLocale_.empty(); }

private:
    std::locale previousCpp_;
    std::string previousC_;
    std::string cLocale_;
};

TEST(ParameterDisplayLocale, TextsDoNotFollowADecimalCommaLocale) {
    struct Case {
        int index;
        float plain;
        bool product;
        const char* text;
    };
    const Case cases[] = {
            {kEnvThresh, -48, false, "-48.00 dB"},
            {kFreq, 1000.5f, false, "1.0 kHz"},
            {kDelay, 0.5f, false, "0.50 ms"},
            {kWetDry, 0.5f, true, "0.50 %"},
            {kSynchFreeFreq1, 0.25f, true, "0.250 Hz"},
            {kDelay, 1000, true, "1000 ms"},
            {kQ, 1, false, "1.00 "},
    };
    const auto render = [](const Case& c) {
        const ParameterRecord& r = getConstantParameterTable()[static_cast<std::size_t>(c.index)];
        const float x = plainToNormalized(r, c.plain);
        char text[kDisplayTextSize];
        if (c.product)
            formatProductParameterDisplay(c.index, r, x, text, false);
        else
            formatParameterDisplay(r, x, text);
        return std::string(text);
    };

    CommaLocale comma;
    for (const Case& c : cases) EXPECT_EQ(render(c), c.text);
    if (!comma.hasCLocale())
        GTEST_SKIP() << "no system locale with a decimal comma; checked under the C++ locale only";
}

}  // namespace
