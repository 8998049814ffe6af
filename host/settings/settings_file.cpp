#include "host/settings/settings_file.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "host/console/line_reader.h"
#include "host/console/numbers.h"
#include "host/console/quoted.h"

namespace host {

namespace {

const LineLimits kSettingsPageLimits{"settings page", kMaxSettingsPageBytes, kMaxSettingsLineBytes};

std::vector<std::filesystem::path> SettingsFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code code;
  for (std::filesystem::directory_iterator entry(folder, code), end; !code && entry != end;
       entry.increment(code)) {
    if (entry->path().extension() == ".set") files.push_back(entry->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = line.find('|', start);
    fields.push_back(line.substr(start, bar == std::string::npos ? bar : bar - start));
    if (bar == std::string::npos) return fields;
    start = bar + 1;
  }
}

bool ParseWhole(const std::string& text, long& number) {
  if (text.empty()) return false;
  char* end = nullptr;
  number = std::strtol(text.c_str(), &end, 10);
  return end == text.c_str() + text.size();
}

bool ParseFinite(const std::string& text, float& number) {
  return ParseNumber(text, number) && std::isfinite(number);
}

// The farthest a slider's end may lie from 0. Dear ImGui's sliders take no
// more than half their type's range (an int's is 1073741823), and a page
// asking for more is mistaken: one round limit serves both kinds of slider.
constexpr float kMaxSliderEnd = 1e9f;

bool IsIntegerSlider(SettingsKind kind) {
  return kind == SettingsKind::IntRange || kind == SettingsKind::IntSlider;
}

// The fields each component takes after its ID (13 takes whatever it has).
int FieldCount(SettingsKind kind) {
  switch (kind) {
    case SettingsKind::Button:
    case SettingsKind::Checkbox:
    case SettingsKind::TextBox:
      return 2;
    case SettingsKind::FloatRange:
    case SettingsKind::IntRange:
    case SettingsKind::FloatSlider:
    case SettingsKind::IntSlider:
      return 4;
    case SettingsKind::Combo:
      return 3;
    case SettingsKind::Text:
    case SettingsKind::GreyedBegin:
      return 1;
    case SettingsKind::SameLine:
    case SettingsKind::Separator:
    case SettingsKind::GreyedEnd:
      return 0;
    case SettingsKind::ColourEdit:
      return -1;
  }
  return 0;
}

class PageReader {
 public:
  PageReader(const std::filesystem::path& file,
             const std::function<bool(const std::string&)>& isVariable, SettingsPage& page,
             std::vector<std::string>& warnings)
      : file_(file), isVariable_(isVariable), page_(page), warnings_(warnings) {}

  void Line(int number, const std::string& line) {
    number_ = number;
    std::string reason;
    SettingsItem item;
    item.line = number;
    if (Parse(line, item, reason)) {
      Place(std::move(item));
    } else {
      Warn(number, reason);
    }
  }

  void End() {
    // The section runs to the end of the page, as drawn, but is reported.
    for (const Open& open : open_)
      Warn(open.line, "section greyed by " + open.cvar + " never ends (no 11)");
  }

 private:
  struct Open {
    int line;
    std::string cvar;
  };

  void Warn(int number, const std::string& reason) {
    warnings_.push_back(file_.string() + ':' + std::to_string(number) + ": " + reason);
  }

  bool Fail(std::string& reason, std::string why) {
    reason = std::move(why);
    return false;
  }

  bool Variable(const std::string& cvar, std::string& reason) {
    if (cvar.empty()) return Fail(reason, "no variable named");
    if (isVariable_ && !isVariable_(cvar)) return Fail(reason, "unknown variable '" + cvar + "'");
    return true;
  }

  bool Parse(const std::string& line, SettingsItem& item, std::string& reason) {
    std::vector<std::string> fields = Fields(line);
    long id = 0;
    if (!ParseWhole(fields[0], id) || id < 0 || id > 13) {
      return Fail(reason, "unknown component ID '" + fields[0] + "' (0 to 13)");
    }
    item.kind = static_cast<SettingsKind>(id);
    const int wanted = FieldCount(item.kind);
    // A component that takes no fields is written with a bar after its ID in
    // the host's own pages (`8|`), and bare (`8`) in others; both mean it.
    if (wanted == 0 && fields.size() == 2 && fields[1].empty()) fields.pop_back();
    const int given = static_cast<int>(fields.size()) - 1;
    if (wanted >= 0 && given < wanted) {
      return Fail(reason, "component " + fields[0] + " needs " + std::to_string(wanted) +
                              " fields, not " + std::to_string(given));
    }
    if (wanted >= 0 && given > wanted) {
      return Fail(reason, "component " + fields[0] + " takes " + std::to_string(wanted) +
                              " fields, not " + std::to_string(given));
    }
    switch (item.kind) {
      case SettingsKind::Button:
        item.label = fields[1];
        item.command = fields[2];
        if (item.command.find_first_not_of(" \t") == std::string::npos) {
          return Fail(reason, "the button runs no command");
        }
        return Labelled(item, reason);
      case SettingsKind::Checkbox:
      case SettingsKind::TextBox:
        item.label = fields[1];
        item.cvar = fields[2];
        return Labelled(item, reason) && Variable(item.cvar, reason);
      case SettingsKind::FloatRange:
      case SettingsKind::IntRange:
      case SettingsKind::FloatSlider:
      case SettingsKind::IntSlider:
        item.label = fields[1];
        item.cvar = fields[2];
        if (!ParseFinite(fields[3], item.min) || !ParseFinite(fields[4], item.max)) {
          return Fail(reason,
                      "'" + fields[3] + "' to '" + fields[4] + "' is not a range of numbers");
        }
        if (item.min > item.max) {
          return Fail(reason, "the range " + fields[3] + " to " + fields[4] + " runs backwards");
        }
        if (std::fabs(item.min) > kMaxSliderEnd || std::fabs(item.max) > kMaxSliderEnd) {
          return Fail(reason, "the range " + fields[3] + " to " + fields[4] +
                                  " reaches past the slider's limit of " +
                                  std::to_string(static_cast<long>(kMaxSliderEnd)) +
                                  " either side of 0");
        }
        if (IsIntegerSlider(item.kind) &&
            (std::trunc(item.min) != item.min || std::trunc(item.max) != item.max)) {
          return Fail(reason, "the range " + fields[3] + " to " + fields[4] +
                                  " of a whole-number slider has an end that is not whole");
        }
        return Labelled(item, reason) && Variable(item.cvar, reason);
      case SettingsKind::Combo:
        item.label = fields[1];
        item.cvar = fields[2];
        return Labelled(item, reason) && Variable(item.cvar, reason) &&
               Options(fields[3], item, reason);
      case SettingsKind::Text:
        item.label = fields[1];
        return true;
      case SettingsKind::GreyedBegin:
        item.cvar = fields[1];
        if (!Variable(item.cvar, reason)) return false;
        open_.push_back(Open{number_, item.cvar});
        return true;
      case SettingsKind::GreyedEnd:
        if (open_.empty()) return Fail(reason, "11 ends no greyed section (no 10 open)");
        open_.pop_back();
        return true;
      case SettingsKind::SameLine:
      case SettingsKind::Separator:
        return true;
      case SettingsKind::ColourEdit:
        item.label = fields.size() > 1 ? fields[1] : std::string("colour");
        item.cvar = fields.size() > 2 ? fields[2] : std::string();
        return true;
    }
    return true;
  }

  bool Labelled(const SettingsItem& item, std::string& reason) {
    if (item.label.empty()) return Fail(reason, "the component has no label");
    return true;
  }

  bool Options(const std::string& text, SettingsItem& item, std::string& reason) {
    std::size_t start = 0;
    while (true) {
      const std::size_t amp = text.find('&', start);
      const std::string option = text.substr(start, amp == std::string::npos ? amp : amp - start);
      const std::size_t at = option.find('@');
      if (at == std::string::npos || at == 0) {
        return Fail(reason, "combo option '" + option + "' is not label@value");
      }
      item.options.push_back(ComboOption{option.substr(0, at), option.substr(at + 1)});
      if (amp == std::string::npos) return true;
      start = amp + 1;
    }
  }

  // Greyed sections wrap what lies between their 10 and 11.
  void Place(SettingsItem item) {
    if (item.kind != SettingsKind::GreyedBegin && item.kind != SettingsKind::GreyedEnd) {
      for (const Open& open : open_) item.greyedBy.push_back(open.cvar);
    } else if (item.kind == SettingsKind::GreyedBegin) {
      for (std::size_t i = 0; i + 1 < open_.size(); ++i) item.greyedBy.push_back(open_[i].cvar);
    }
    page_.items.push_back(std::move(item));
  }

  const std::filesystem::path& file_;
  const std::function<bool(const std::string&)>& isVariable_;
  SettingsPage& page_;
  std::vector<std::string>& warnings_;
  std::vector<Open> open_;
  int number_ = 0;
};

}  // namespace

bool ReadSettingsPage(const std::filesystem::path& file,
                      const std::function<bool(const std::string&)>& isVariable, SettingsPage& page,
                      std::vector<std::string>& warnings) {
  page = SettingsPage{};
  page.file = file;
  std::ifstream in;
  std::string why;
  if (OpenForReading(file, in, why) != Opening::Opened) {
    warnings.push_back(file.string() + ": cannot be read: " + why);
    return false;
  }
  LineReader lines(*in.rdbuf(), kSettingsPageLimits);
  PageReader reader(file, isVariable, page, warnings);
  std::string line;
  while (lines.Next(line)) {
    const int number = lines.Number();
    if (number == 1) {
      page.label = line;
      if (page.label.empty()) {
        page.label = file.stem().string();
        warnings.push_back(file.string() + ":1: the page has no label; shown as '" + page.label +
                           "'");
      }
      continue;
    }
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    reader.Line(number, line);
  }
  if (lines.Failed()) {
    // Half a page would show controls out of their place: none of it shows.
    page.items.clear();
    warnings.push_back(file.string() + ':' + std::to_string(lines.Number()) + ": " +
                       lines.Reason());
    return false;
  }
  if (lines.NothingIsText()) {
    page.items.clear();
    warnings.push_back(file.string() + ": nothing in it is text; the page is left out");
    return false;
  }
  if (lines.Number() == 0) {
    page.label = file.stem().string();
    warnings.push_back(file.string() + ":1: the page is empty");
  }
  reader.End();
  return true;
}

std::vector<SettingsPage> ReadSettingsFolder(
    const std::filesystem::path& folder, const std::function<bool(const std::string&)>& isVariable,
    std::vector<std::string>& warnings) {
  std::vector<SettingsPage> pages;
  for (const std::filesystem::path& file : SettingsFiles(folder)) {
    SettingsPage page;
    if (ReadSettingsPage(file, isVariable, page, warnings)) pages.push_back(std::move(page));
  }
  return pages;
}

bool SettingsFolderFits(const std::filesystem::path& folder, std::string& error) {
  for (const std::filesystem::path& file : SettingsFiles(folder)) {
    std::ifstream in;
    std::string why;
    // One that cannot be read is the page's own warning when pages are read.
    const Opening opening = OpenForReading(file, in, why);
    if (opening == Opening::NotRegularFile) {
      error = file.string() + ": cannot be read: " + why;
      return false;
    }
    if (opening != Opening::Opened) continue;
    LineReader lines(*in.rdbuf(), kSettingsPageLimits);
    for (std::string line; lines.Next(line);) {
    }
    if (lines.Failed()) {
      error = file.string() + ':' + std::to_string(lines.Number()) + ": " + lines.Reason();
      return false;
    }
    if (lines.NothingIsText()) {
      error = file.string() + ": nothing in it is text; a settings page is a text file";
      return false;
    }
  }
  return true;
}

std::string SubstituteVariables(
    const std::string& text,
    const std::function<bool(const std::string& cvar, std::string& value)>& valueOf) {
  std::string result;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('$', at);
    if (open == std::string::npos) break;
    const std::size_t close = text.find('$', open + 1);
    if (close == std::string::npos) break;
    std::string value;
    result += text.substr(at, open - at);
    if (valueOf(text.substr(open + 1, close - open - 1), value)) {
      result += value;
      at = close + 1;
    } else {
      // Not a variable: the first $ is text, and the second may open one.
      result += '$';
      at = open + 1;
    }
  }
  return result + text.substr(std::min(at, text.size()));
}

}  // namespace host
