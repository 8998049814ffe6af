#include "host/settings/settings_window.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/console/console.h"
#include "host/console/numbers.h"
#include "host/console/quoted.h"
#include "host/settings/control_values.h"

namespace host {

namespace {

constexpr float kMargin = 60.0f;
// On a screen smaller than 800x600 the window keeps at least this much of a
// margin and takes the rest.
constexpr float kSmallestMargin = 8.0f;
// A control is never narrower than this, however long the labels beside it.
constexpr float kSmallestControlWidth = 60.0f;
constexpr float kLargestWidth = 980.0f;
constexpr float kLargestHeight = 720.0f;
constexpr float kPageListWidth = 180.0f;

// A variable's value on an integer control: rounded and held within the
// control's ends before it becomes an int, as a variable may hold any float,
// infinities and NaN among them. The ends are whole numbers an int holds
// (the page's reader makes sure).
int WholeWithin(float value, float low, float high) {
  if (std::isnan(value)) return static_cast<int>(low);
  return static_cast<int>(std::round(std::clamp(value, low, high)));
}

const ShownValue& ValueOf(const ShownValues& values, const std::string& cvar) {
  static const ShownValue none;
  const auto found = values.find(cvar);
  return found == values.end() ? none : found->second;
}

std::string Shown(const std::string& text, const ShownValues& values) {
  return SubstituteVariables(text, [&](const std::string& cvar, std::string& value) {
    const auto found = values.find(cvar);
    if (found == values.end()) return false;
    value = found->second.text;
    return true;
  });
}

// Dear ImGui grows a text box's buffer through this callback.
int ResizeText(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    auto* text = static_cast<std::string*>(data->UserData);
    text->resize(static_cast<std::size_t>(data->BufTextLen));
    data->Buf = text->data();
  }
  return 0;
}

// A slider's value is written beside it, not inside: Dear ImGui centres the
// value in the frame, where the handle covers a digit of it at every value
// near the middle. The track, the value and the label share the width other
// controls take, so labels line up down the page.
// Offsets are from the control's start: within a group, Dear ImGui's SameLine
// counts from the group's.
struct SliderLayout {
  float width = 0.0f;      // the width other controls take before their label
  float valueLeft = 0.0f;  // where the value begins
};

SliderLayout BeginSlider(const std::string& label, const std::string& shown) {
  SliderLayout layout;
  const float gap = ImGui::GetStyle().ItemInnerSpacing.x;
  const float valueWidth =
      std::max(ImGui::CalcTextSize("-00.000").x, ImGui::CalcTextSize(shown.c_str()).x);
  layout.width = ImGui::CalcItemWidth();
  layout.valueLeft = std::max(1.0f, layout.width - valueWidth);
  ImGui::BeginGroup();
  ImGui::PushID(label.c_str());
  ImGui::SetNextItemWidth(std::max(1.0f, layout.valueLeft - gap));
  return layout;
}

// After the slider itself: its value, its label, and where the track and
// the value lie for `drawn`.
void EndSlider(const SliderLayout& layout, const std::string& label, const std::string& shown,
               DrawnControl& drawn) {
  const float gap = ImGui::GetStyle().ItemInnerSpacing.x;
  drawn.trackMaxX = ImGui::GetItemRectMax().x;
  ImGui::SameLine(layout.valueLeft);
  ImGui::TextUnformatted(shown.c_str());
  drawn.valueMinX = ImGui::GetItemRectMin().x;
  drawn.valueMaxX = ImGui::GetItemRectMax().x;
  ImGui::SameLine(layout.width + gap);
  ImGui::TextUnformatted(label.c_str());
  ImGui::PopID();
  ImGui::EndGroup();
}

}  // namespace

void ConsoleLineQueue::Push(std::string line) {
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.push_back(std::move(line));
}

std::vector<std::string> ConsoleLineQueue::Drain() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> lines;
  lines.swap(lines_);
  return lines;
}

void SettingsWindow::SetPages(std::vector<SettingsPage> pages) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::filesystem::path shown =
      selected_ < pages_.size() ? pages_[selected_].file : std::filesystem::path();
  pages_ = std::move(pages);
  selected_ = pages_.size();
  for (std::size_t i = 0; i < pages_.size() && !shown.empty(); ++i) {
    if (pages_[i].file == shown) selected_ = i;
  }
  for (std::size_t i = 0; i < pages_.size() && selected_ == pages_.size(); ++i) {
    if (AsciiLowercase(pages_[i].file.stem().string()) == homePage_) selected_ = i;
  }
  if (selected_ >= pages_.size()) selected_ = 0;
  editing_.clear();
}

void SettingsWindow::SetHomePage(std::string fileStem) {
  std::lock_guard<std::mutex> lock(mutex_);
  homePage_ = AsciiLowercase(std::move(fileStem));
}

bool SettingsWindow::SelectPage(const std::string& label, std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string titles;
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    if (pages_[i].label == label) {
      selected_ = i;
      return true;
    }
    titles += (titles.empty() ? "" : ", ") + Quoted(pages_[i].label);
  }
  error = "no settings page " + Quoted(label) +
          (titles.empty() ? std::string("; there are no pages") : "; the pages are " + titles);
  return false;
}

std::string SettingsWindow::SelectedPage() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return selected_ < pages_.size() ? pages_[selected_].label : std::string();
}

std::vector<SettingsPage> SettingsWindow::Pages() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pages_;
}

void SettingsWindow::SetOpen(bool open) {
  std::lock_guard<std::mutex> lock(mutex_);
  open_ = open;
}

bool SettingsWindow::IsOpen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return open_;
}

std::vector<DrawnControl> SettingsWindow::LastDrawn() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return drawn_;
}

bool SettingsWindow::IsLive(const SettingsItem& item, const ShownValues& values) {
  for (const std::string& cvar : item.greyedBy) {
    if (!ValueOf(values, cvar).flag) return false;
  }
  return true;
}

std::string SettingsWindow::ChangeLine(const SettingsItem& item, const std::string& value) {
  if (item.kind == SettingsKind::Button) return item.command;
  return item.cvar + ' ' + Console::QuoteValue(value);
}

void SettingsWindow::Draw(const ShownValues& values, ConsoleLineQueue& changes, float screenWidth,
                          float screenHeight) {
  std::lock_guard<std::mutex> lock(mutex_);
  drawn_.clear();
  if (!open_) return;
  // Below 800x600 the margin gives way before the window does: at 640x480 a
  // page needs every pixel to read whole.
  const float margin =
      std::clamp(std::min(screenWidth - 800.0f, screenHeight - 600.0f) / 2.0f + kMargin,
                 kSmallestMargin, kMargin);
  const ImVec2 size(std::max(1.0f, std::min(kLargestWidth, screenWidth - 2.0f * margin)),
                    std::max(1.0f, std::min(kLargestHeight, screenHeight - 2.0f * margin)));
  ImGui::SetNextWindowPos(ImVec2(margin, margin), ImGuiCond_Always);
  ImGui::SetNextWindowSize(size, ImGuiCond_Always);
  if (ImGui::Begin("Settings", nullptr,
                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
    if (ImGui::BeginTabBar("##settings")) {
      if (ImGui::BeginTabItem("Plugins")) {
        ImGui::BeginChild("##pages", ImVec2(kPageListWidth, 0.0f), true);
        for (std::size_t i = 0; i < pages_.size(); ++i) {
          ImGui::PushID(static_cast<int>(i));
          if (ImGui::Selectable(pages_[i].label.c_str(), i == selected_)) selected_ = i;
          ImGui::PopID();
        }
        ImGui::EndChild();
        ImGui::SameLine();
        ImGui::BeginChild("##page", ImVec2(0.0f, 0.0f), true);
        if (selected_ < pages_.size()) DrawPage(pages_[selected_], selected_, values, changes);
        ImGui::EndChild();
        ImGui::EndTabItem();
      }
      ImGui::EndTabBar();
    }
  }
  ImGui::End();
}

void SettingsWindow::DrawPage(const SettingsPage& page, std::size_t pageIndex,
                              const ShownValues& values, ConsoleLineQueue& changes) {
  ImGui::TextUnformatted(page.label.c_str());
  ImGui::Separator();
  // Controls take Dear ImGui's share of the width (65 %) when the page's
  // longest label fits beside them, and leave it room when it would not: a
  // narrow window cuts the controls, never the labels.
  float longestLabel = 0.0f;
  for (const SettingsItem& item : page.items) {
    // A checkbox's or a button's label is not beside a control of that width.
    if (item.kind == SettingsKind::Text || item.kind == SettingsKind::Separator ||
        item.kind == SettingsKind::Checkbox || item.kind == SettingsKind::Button) {
      continue;
    }
    longestLabel = std::max(longestLabel, ImGui::CalcTextSize(item.label.c_str(), nullptr, true).x);
  }
  const float available = ImGui::GetContentRegionAvail().x;
  ImGui::PushItemWidth(
      std::max(kSmallestControlWidth,
               std::min(available * 0.65f,
                        available - longestLabel - ImGui::GetStyle().ItemInnerSpacing.x)));
  for (const SettingsItem& item : page.items) {
    if (item.kind == SettingsKind::SameLine) {
      ImGui::SameLine();
      continue;
    }
    if (item.kind == SettingsKind::GreyedBegin || item.kind == SettingsKind::GreyedEnd) continue;
    const bool live = IsLive(item, values);
    if (!live) {
      ImGui::PushItemFlag(ImGuiItemFlags_Disabled, true);
      ImGui::PushStyleVar(ImGuiStyleVar_Alpha, ImGui::GetStyle().Alpha * 0.5f);
    }
    DrawnControl drawn;
    ImGui::PushID(item.line);
    DrawItem(item, std::to_string(pageIndex) + ":" + std::to_string(item.line), values, changes,
             drawn);
    ImGui::PopID();
    if (item.kind != SettingsKind::Separator) {
      drawn.label = item.kind == SettingsKind::Text ? Shown(item.label, values) : item.label;
      drawn.kind = item.kind;
      drawn.live = live;
      drawn.minX = ImGui::GetItemRectMin().x;
      drawn.minY = ImGui::GetItemRectMin().y;
      drawn.maxX = ImGui::GetItemRectMax().x;
      drawn.maxY = ImGui::GetItemRectMax().y;
      drawn.clipMaxX = ImGui::GetCurrentWindow()->ClipRect.Max.x;
      drawn.clipMaxY = ImGui::GetCurrentWindow()->ClipRect.Max.y;
      drawn_.push_back(std::move(drawn));
    }
    if (!live) {
      ImGui::PopStyleVar();
      ImGui::PopItemFlag();
    }
  }
  ImGui::PopItemWidth();
}

void SettingsWindow::DrawItem(const SettingsItem& item, const std::string& key,
                              const ShownValues& values, ConsoleLineQueue& changes,
                              DrawnControl& drawn) {
  const ShownValue& value = ValueOf(values, item.cvar);
  const char* label = item.label.c_str();
  switch (item.kind) {
    case SettingsKind::Button:
      if (ImGui::Button(label)) changes.Push(ChangeLine(item, std::string()));
      break;
    case SettingsKind::Checkbox: {
      bool ticked = value.flag;
      if (ImGui::Checkbox(label, &ticked)) changes.Push(ChangeLine(item, ticked ? "1" : "0"));
      break;
    }
    case SettingsKind::FloatSlider: {
      float number = std::clamp(value.number, item.min, item.max);
      char shown[32];
      std::snprintf(shown, sizeof shown, "%.3f", static_cast<double>(number));
      const SliderLayout layout = BeginSlider(item.label, shown);
      if (ImGui::SliderFloat("##slider", &number, item.min, item.max, "")) {
        changes.Push(ChangeLine(item, FormatNumber(std::clamp(number, item.min, item.max))));
      }
      EndSlider(layout, item.label, shown, drawn);
      break;
    }
    case SettingsKind::IntSlider: {
      const int low = static_cast<int>(item.min);
      const int high = static_cast<int>(item.max);
      int number = WholeWithin(value.number, item.min, item.max);
      const std::string shown = std::to_string(number);
      const SliderLayout layout = BeginSlider(item.label, shown);
      if (ImGui::SliderInt("##slider", &number, low, high, "")) {
        changes.Push(ChangeLine(item, std::to_string(std::clamp(number, low, high))));
      }
      EndSlider(layout, item.label, shown, drawn);
      break;
    }
    case SettingsKind::FloatRange: {
      float low = item.min;
      float high = item.max;
      ParseControlRange(value.text, low, high);
      const float speed = (item.max - item.min) / 200.0f;
      if (ImGui::DragFloatRange2(label, &low, &high, speed, item.min, item.max)) {
        changes.Push(ChangeLine(item, ControlRangeText(low, high)));
      }
      break;
    }
    case SettingsKind::IntRange: {
      float lowNumber = item.min;
      float highNumber = item.max;
      ParseControlRange(value.text, lowNumber, highNumber);
      int low = WholeWithin(lowNumber, item.min, item.max);
      int high = WholeWithin(highNumber, item.min, item.max);
      if (ImGui::DragIntRange2(label, &low, &high, 1.0f, static_cast<int>(item.min),
                               static_cast<int>(item.max))) {
        changes.Push(
            ChangeLine(item, ControlRangeText(static_cast<float>(low), static_cast<float>(high))));
      }
      break;
    }
    case SettingsKind::Combo: {
      std::string preview = value.text;
      for (const ComboOption& option : item.options) {
        if (option.value == value.text) preview = option.label;
      }
      if (ImGui::BeginCombo(label, preview.c_str())) {
        for (std::size_t i = 0; i < item.options.size(); ++i) {
          const ComboOption& option = item.options[i];
          ImGui::PushID(static_cast<int>(i));
          if (ImGui::Selectable(option.label.c_str(), option.value == value.text)) {
            changes.Push(ChangeLine(item, option.value));
          }
          // Where a player clicks it, for a front end that points at it.
          DrawnControl entry;
          entry.label = option.label;
          entry.kind = SettingsKind::Combo;
          entry.entryOf = item.label;
          entry.minX = ImGui::GetItemRectMin().x;
          entry.minY = ImGui::GetItemRectMin().y;
          entry.maxX = ImGui::GetItemRectMax().x;
          entry.maxY = ImGui::GetItemRectMax().y;
          entry.clipMaxX = ImGui::GetCurrentWindow()->ClipRect.Max.x;
          entry.clipMaxY = ImGui::GetCurrentWindow()->ClipRect.Max.y;
          drawn_.push_back(std::move(entry));
          ImGui::PopID();
        }
        ImGui::EndCombo();
      }
      break;
    }
    case SettingsKind::TextBox: {
      // While the player edits, the box keeps what they type; otherwise it
      // shows the variable. The line is typed when the editing ends.
      auto edit = editing_.find(key);
      std::string shown = edit != editing_.end() ? edit->second : value.text;
      shown.reserve(shown.size() + 1);
      ImGui::InputText(label, shown.data(), shown.capacity() + 1,
                       ImGuiInputTextFlags_CallbackResize, ResizeText, &shown);
      if (ImGui::IsItemActive()) {
        editing_[key] = shown;
      } else if (edit != editing_.end()) {
        editing_.erase(edit);
      }
      if (ImGui::IsItemDeactivatedAfterEdit()) changes.Push(ChangeLine(item, shown));
      break;
    }
    case SettingsKind::Text:
      ImGui::TextWrapped("%s", Shown(item.label, values).c_str());
      break;
    case SettingsKind::Separator:
      ImGui::Separator();
      break;
    case SettingsKind::ColourEdit:
      ImGui::TextDisabled("%s: colour edits are not supported by this host", label);
      break;
    case SettingsKind::SameLine:
    case SettingsKind::GreyedBegin:
    case SettingsKind::GreyedEnd:
      break;
  }
}

}  // namespace host
