#include "host/ParameterValue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/ParameterIdTable.h"
#include "core/ParameterTable.h"
#include "host/Host.h"

namespace host {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if ((x >= 'A' && x <= 'Z' ? x + 32 : x) != (y >= 'A' && y <= 'Z' ? y + 32 : y))
            return false;
    }
    return true;
}

std::vector<std::string_view> choices(std::string_view label) {
    std::vector<std::string_view> out;
    if (label.find('/') == std::string_view::npos) return out;
    while (true) {
        const std::size_t slash = label.find('/');
        out.push_back(label.substr(0, slash));
        if (slash == std::string_view::npos) break;
        label.remove_prefix(slash + 1);
    }
    return out;
}

// Joins texts (in place of operator+ chains, which GCC 12 misreads at -O3).
std::string cat(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view p : parts) out.append(p);
    return out;
}

// The tapers whose plain values are the whole numbers of their range (the menus and switches).
bool takesWholeSteps(const ParameterRecord& record) {
    return record.taper == kTaperStepped || record.taper == kTaperSwitch;
}

bool isUnitLabel(std::string_view label) {
    return label == "%" || label == "ms" || label == "Hz" || label == "dB" || label == "deg";
}

}  // namespace

std::vector<ParameterSetting>
parseParameterSettings(const std::vector<std::pair<std::string, ValueForm>>& texts) {
    std::vector<ParameterSetting> settings;
    for (const auto& [text, form] : texts) {
        std::string why;
        const std::optional<ParameterSetting> s = parseParameterSetting(text, form, &why);
        if (!s) throw HostError(why);
        settings.push_back(*s);
    }
    return settings;
}

std::optional<double> parseNumber(std::string_view text) {
    text = trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool isHugeNumber(std::string_view text) {
    text = trim(text);
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    if (text.empty()) return false;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc::result_out_of_range || end != text.data() + text.size()) return false;
    // Out of range either way: beyond the largest double, or closer to 0 than the smallest.
    const std::size_t e = text.find_first_of("eE");
    return e == std::string_view::npos || e + 1 >= text.size() || text[e + 1] != '-';
}

std::string formatFixed(double value, int decimals) {
    char buffer[64];
    // Beyond about 15 digits fixed notation is noise (or does not fit): the shortest exact form.
    if (std::isfinite(value) && std::fabs(value) < 1e15) {
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                             std::chars_format::fixed, decimals);
        if (ec == std::errc()) return std::string(buffer, end);
    }
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) return "?";
    return std::string(buffer, end);
}

std::optional<int> parameterIndexOf(std::string_view identifier) {
    const std::string id(identifier);
    const int n = parameterIdOf(id.c_str());
    if (n < 0 || n >= kNumParams) return std::nullopt;
    return n;
}

std::optional<double> parseParameterValue(int index, std::string_view text, ValueForm form,
                                          std::string* error) {
    auto refuse = [&](const std::string& why) -> std::optional<double> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (index < 0 || index >= kNumParams) return refuse("no such parameter");
    const ParameterRecord& record = getConstantParameterTable()[static_cast<std::size_t>(index)];
    const std::string_view label(record.label);
    text = trim(text);
    if (text.empty()) return refuse("no value");

    // "X is out of range (lo to hi unit)".
    auto outOfRange = [&](const std::string& shown) {
        std::string why = shown;
        why.append(" is out of range (")
                .append(formatFixed(record.min, 2))
                .append(" to ")
                .append(formatFixed(record.max, 2));
        if (isUnitLabel(label)) why.append(" ").append(label);
        return refuse(why.append(")"));
    };
    auto plainValue = [&](double plain) -> std::optional<double> {
        const double lo = record.min, hi = record.max;
        const double slack = 1e-6 * std::max(1.0, hi - lo);
        if (plain < lo - slack || plain > hi + slack) return outOfRange(formatFixed(plain, 4));
        // A stepped parameter holds whole steps only: 4.5 would be stored between two steps and
        // play as the lower one while the state keeps the odd value.
        if (takesWholeSteps(record) && std::fabs(plain - std::round(plain)) > slack)
            return refuse(cat({formatFixed(plain, 4),
                               " is not a whole step (this parameter takes the whole numbers ",
                               formatFixed(lo, 0), " to ", formatFixed(hi, 0), ")"}));
        const float clamped = static_cast<float>(std::clamp(plain, lo, hi));
        return static_cast<double>(plainToNormalized(record, clamped));
    };

    // Switches: Off and On whatever the label says.
    if (record.taper == kTaperSwitch) {
        if (equalNoCase(text, "off")) return plainValue(record.min);
        if (equalNoCase(text, "on")) return plainValue(record.max);
    }
    // Choice names from the label.
    const std::vector<std::string_view> names = choices(label);
    if (record.taper != kTaperSwitch || names.size() > 2) {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (equalNoCase(text, names[i]) &&
                (form == ValueForm::Normalized || !parseNumber(text)))
                return plainValue(record.min + static_cast<double>(i));
    }
    // A number, with or without a unit.
    std::size_t numberEnd = text.size();
    while (numberEnd > 0) {
        const char c = text[numberEnd - 1];
        if ((c >= '0' && c <= '9') || c == '.') break;
        --numberEnd;
    }
    const std::optional<double> number = parseNumber(text.substr(0, numberEnd));
    const std::string_view unit = trim(text.substr(numberEnd));
    if (!number) {
        if (isHugeNumber(text.substr(0, numberEnd))) return outOfRange(std::string(text));
        return refuse(cat({"'", text, "' is not a value of this parameter"}));
    }
    if (unit.empty()) {
        if (form == ValueForm::Plain) return plainValue(*number);
        if (*number < 0.0 || *number > 1.0)
            return refuse(
                    cat({formatFixed(*number, 4), " is out of range for a normalised value (0 to "
                                                  "1; give a unit for a plain value)"}));
        return *number;
    }
    if (isUnitLabel(label)) {
        if (unit == label) return plainValue(*number);
        if (label == "Hz" && equalNoCase(unit, "kHz")) return plainValue(*number * 1000.0);
        if (label == "ms" && unit == "s") return plainValue(*number * 1000.0);
    }
    if (equalNoCase(unit, "p") || equalNoCase(unit, "plain")) return plainValue(*number);
    return refuse(isUnitLabel(label)
                          ? cat({"unknown unit '", unit, "' (this parameter is in ", label, ")"})
                          : cat({"unknown unit '", unit, "' (this parameter has no unit)"}));
}

std::optional<ParameterSetting> parseParameterSetting(std::string_view text, ValueForm form,
                                                      std::string* error) {
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) {
        if (error) *error = cat({"'", text, "': expected NAME=VALUE"});
        return std::nullopt;
    }
    const std::string_view name = trim(text.substr(0, eq));
    const std::optional<int> index = parameterIndexOf(name);
    if (!index) {
        if (error)
            *error = cat(
                    {"unknown parameter '", name, "' (see quavorine info for the identifiers)"});
        return std::nullopt;
    }
    std::string why;
    const std::optional<double> value =
            parseParameterValue(*index, text.substr(eq + 1), form, &why);
    if (!value) {
        if (error) *error = cat({name, ": ", why});
        return std::nullopt;
    }
    return ParameterSetting{*index, *value};
}

}  // namespace host
