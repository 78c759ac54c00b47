#pragma once
// Parameter values as people write them: by identifier ("kPitchShift"), as a normalised value
// (0.75) or as a plain value with its unit ("100 %", "250ms", "2.5 kHz", "-12 dB"), a choice
// name from the parameter's label ("Dual", "On"), or a plain number for parameters without a
// unit. Parsed without regard to the C locale.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

// The index of the parameter with that identifier (0..153), compared exactly; none otherwise.
std::optional<int> parameterIndexOf(std::string_view identifier);

enum class ValueForm {
    Normalized,  // a bare number is normalised (0..1); units and choice names are plain
    Plain,       // a bare number is plain
};

// The normalised value of text for parameter index, or none with a one-line reason in *error
// ("out of range", "not a number", "unknown unit").
std::optional<double> parseParameterValue(int index, std::string_view text, ValueForm form,
                                          std::string* error);

// Splits "NAME=VALUE" and parses it; the reason names the parameter.
struct ParameterSetting {
    int index = 0;
    double normalized = 0.0;
};
std::optional<ParameterSetting> parseParameterSetting(std::string_view text, ValueForm form,
                                                      std::string* error);
// Every "NAME=VALUE" text of a command's settings, in order; throws HostError with the first
// one's reason.
std::vector<ParameterSetting>
parseParameterSettings(const std::vector<std::pair<std::string, ValueForm>>& texts);

// Locale-free number parsing: the whole text must be a finite number.
std::optional<double> parseNumber(std::string_view text);
// Whether the text is a number too large in magnitude for a double (1e400), which parseNumber
// refuses: it is out of every range, not "not a number".
bool isHugeNumber(std::string_view text);
// "%.*f" without the C locale; values of 1e15 and more (in magnitude) in the shortest exact form
// ("1e+300"), which fixed notation cannot show.
std::string formatFixed(double value, int decimals);

}  // namespace host
