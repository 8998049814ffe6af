// Where a text drawn in a box is cut: laid out as Dear ImGui lays it out, so
// a NUL byte is a character like any other (its renderer draws past it, as
// the fallback glyph), never the end of the text.

#include "text_cut.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cfloat>
#include <string>

namespace {

using namespace std::string_literals;

class TextCutTest : public ::testing::Test {
 protected:
  TextCutTest() : context_(ImGui::CreateContext()) {
    ImGuiIO& io = ImGui::GetIO();
    font_ = io.Fonts->AddFontDefault();
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
  }
  ~TextCutTest() override { ImGui::DestroyContext(context_); }

  float Width(const std::string& text) const {
    return font_
        ->CalcTextSizeA(font_->FontSize, FLT_MAX, 0.0f, text.data(), text.data() + text.size())
        .x;
  }

  ImGuiContext* context_;
  ImFont* font_ = nullptr;
};

TEST_F(TextCutTest, ANulIsACharacterOfTheLineNotItsEnd) {
  const std::string text = "cut\0here"s;
  struct Case {
    const char* name;
    float boxWidth;
    std::string shown;
    int shownCharacters;
  };
  const Case cases[] = {
      {"the whole text fits", Width(text) + 1.0f, text, 8},
      {"the box ends after the NUL's next character", Width("cut\0h"s), "cut\0h"s, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const sim::TextCut cut = sim::CutText(font_, font_->FontSize, text, 0.0f, 0.0f,
                                          sim::Rect{0.0f, 0.0f, c.boxWidth, 100.0f});
    EXPECT_EQ(cut.characters, 8);
    EXPECT_EQ(cut.shownCharacters, c.shownCharacters);
    EXPECT_EQ(cut.shown, c.shown);
  }
}

}  // namespace
