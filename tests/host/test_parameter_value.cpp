// Parameter values as the command line and the factory bank source write them.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "core/ParameterIds.h"
#include "core/ParameterTable.h"
#include "host/ParameterValue.h"

namespace {

using host::ValueForm;

float plainOf(int index, double normalized) {
    return normalizedToPlain(getConstantParameterTable()[static_cast<std::size_t>(index)],
                             static_cast<float>(normalized));
}

TEST(ParameterValue, ReadsNormalisedPlainUnitsAndChoices) {
    struct Case {
        const char* text;
        ValueForm form;
        int index;
        double plain;  // expected plain value after the round trip through the taper
    };
    const Case cases[] = {
            {"kWetDry=0.5", ValueForm::Normalized, kWetDry, 50.0},
            {"kWetDry=25%", ValueForm::Normalized, kWetDry, 25.0},
            {"kWetDry = 25 %", ValueForm::Normalized, kWetDry, 25.0},
            {"kPitchShift=100%", ValueForm::Normalized, kPitchShift, 100.0},
            {"kPitchShift=-100 %", ValueForm::Normalized, kPitchShift, -100.0},
            {"kDelay=250ms", ValueForm::Normalized, kDelay, 250.0},
            {"kDelay=0.5s", ValueForm::Normalized, kDelay, 500.0},
            {"kFreq=2.5kHz", ValueForm::Normalized, kFreq, 2500.0},
            {"kFreq=440 Hz", ValueForm::Normalized, kFreq, 440.0},
            {"kEnvThresh=-30dB", ValueForm::Normalized, kEnvThresh, -30.0},
            {"kPhase1=90deg", ValueForm::Normalized, kPhase1, 90.0},
            {"kQ=2.5p", ValueForm::Normalized, kQ, 2.5},
            {"kQ=2.5", ValueForm::Plain, kQ, 2.5},
            {"kMode=4", ValueForm::Plain, kMode, 4.0},
            {"kStereoMode=Dual", ValueForm::Normalized, kStereoMode, 3.0},
            {"kStereoMode=ms", ValueForm::Normalized, kStereoMode, 2.0},
            {"kEnvSource=Ext", ValueForm::Normalized, kEnvSource, 1.0},
            {"kRetriggerType1=G0+", ValueForm::Normalized, kRetriggerType1, 5.0},
            {"kSequenceRateDot=Dot", ValueForm::Normalized, kSequenceRateDot, 1.0},
            {"kBypass=On", ValueForm::Normalized, kBypass,
             1.0},  // the label reads "On/Off"; On is 1
            {"kPitchLock=off", ValueForm::Normalized, kPitchLock, 0.0},
            {"kDelaySynchTime_b=14", ValueForm::Plain, kDelaySynchTime_b, 14.0},
            // A whole step written with decimals is that step.
            {"kMode=4.0p", ValueForm::Normalized, kMode, 4.0},
            {"kBypass=1.000", ValueForm::Plain, kBypass, 1.0},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto s = host::parseParameterSetting(c.text, c.form, &error);
        ASSERT_TRUE(s) << c.text << ": " << error;
        EXPECT_EQ(s->index, c.index) << c.text;
        EXPECT_NEAR(plainOf(s->index, s->normalized), c.plain,
                    1e-3 * std::max(1.0, std::fabs(c.plain)))
                << c.text;
    }
}

TEST(ParameterValue, RefusesWithAReason) {
    struct Case {
        const char* text;
        ValueForm form;
        const char* reason;
    };
    const Case cases[] = {
            {"kNoSuch=1", ValueForm::Normalized, "unknown parameter 'kNoSuch'"},
            {"kpitchshift=0.5", ValueForm::Normalized,
             "unknown parameter"},                                        // identifiers are exact
            {"kGUIPanel=1", ValueForm::Normalized, "unknown parameter"},  // not an effect parameter
            {"kWetDry", ValueForm::Normalized, "expected NAME=VALUE"},
            {"kWetDry=", ValueForm::Normalized, "no value"},
            {"kWetDry=1.5", ValueForm::Normalized, "out of range for a normalised value"},
            {"kWetDry=-0.1", ValueForm::Normalized, "out of range"},
            {"kWetDry=150%", ValueForm::Normalized, "out of range"},
            {"kDelay=2s", ValueForm::Normalized, "out of range"},
            {"kDelay=20Hz", ValueForm::Normalized, "unknown unit 'Hz'"},
            {"kMode=12", ValueForm::Plain, "out of range"},
            // Menus and switches take whole steps only, in every way a plain value is written.
            {"kMode=4.5", ValueForm::Plain,
             "kMode: 4.5000 is not a whole step (this parameter takes the whole numbers 0 to 9)"},
            {"kMode=4.5p", ValueForm::Normalized, "4.5000 is not a whole step"},
            {"kMode=4.5 plain", ValueForm::Normalized, "4.5000 is not a whole step"},
            {"kDelaySynchTime=0.001", ValueForm::Plain, "0.0010 is not a whole step"},
            {"kBypass=0.5p", ValueForm::Normalized, "the whole numbers 0 to 1"},
            {"kSequenceRateDot=1.5", ValueForm::Plain, "the whole numbers 0 to 2"},
            {"kWetDry=nan", ValueForm::Normalized, "not a value"},
            {"kWetDry=inf%", ValueForm::Normalized, "not a value"},
            {"kWetDry=lots", ValueForm::Normalized, "not a value"},
            {"kStereoMode=Quad", ValueForm::Normalized, "not a value"},
            {"kQ=2.5 ms", ValueForm::Normalized, "no unit"},
            // Values too large for fixed notation still show themselves and the range.
            {"kDelay=1e300ms", ValueForm::Normalized,
             "1e+300 is out of range (0.00 to 1000.00 ms)"},
            {"kMode=-1e300", ValueForm::Plain, "-1e+300 is out of range (0.00 to 9.00)"},
            {"kWetDry=1e39", ValueForm::Normalized, "1e+39 is out of range for a normalised"},
            {"kDelay=1e400ms", ValueForm::Normalized,
             "1e400ms is out of range (0.00 to 1000.00 ms)"},
            {"kDelay=-1e999", ValueForm::Plain, "-1e999 is out of range (0.00 to 1000.00 ms)"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(host::parseParameterSetting(c.text, c.form, &error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
    }
}

TEST(ParameterValue, NumbersIgnoreTheCLocale) {
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    std::string error;
    const auto s = host::parseParameterSetting("kDelay=12.5ms", ValueForm::Normalized, &error);
    const std::string text = host::formatFixed(0.25, 2);
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_TRUE(s) << error;
    EXPECT_NEAR(plainOf(kDelay, s->normalized), 12.5, 1e-3);
    EXPECT_EQ(text, "0.25");
    EXPECT_FALSE(host::parseParameterSetting("kDelay=12,5ms", ValueForm::Normalized, &error));
}

}  // namespace
