#pragma once

// A host SDK in miniature, for testing scripts/check-host-sdk.sh: classes
// exported by the host's library and marked dllimport, as a real SDK's are,
// with parameters and results of the kinds whose decorated names change when
// a header and the library disagree. pluginsdk.def beside include/ lists what
// the library exports, spelled as MSVC decorates it.

#include <string>

#define FIXTURE_SDK_IMPORT __declspec(dllimport)

struct Vector2 {
  float x;
  float y;
};

// An explicit instantiation made twice, which MSVC accepts and GCC only under
// -fpermissive: the check must let it pass in the SDK's headers.
template <typename T>
class Array {
 public:
  T first;
};
template class Array<wchar_t>;
template class Array<wchar_t>;

class FIXTURE_SDK_IMPORT Canvas {
 public:
  void SetScale(float scale);
  Vector2 GetSize() const;
  bool IsVisible() const;
  void DrawString(const char* text);
};

class FIXTURE_SDK_IMPORT Console {
 public:
  void Log(const std::string& text);
  void Flush();
};

// The plugin base class, which the SDK's header marks for export from every
// plugin, as the host's does: its members leave the plugin's DLL beside the
// three entry points.
namespace BakkesMod {
namespace Plugin {
class __declspec(dllexport) BakkesModPlugin {
 public:
  virtual void onLoad() {}
  virtual void onUnload() {}
};
}  // namespace Plugin
}  // namespace BakkesMod

// Declared without dllimport and missing from the library: a call to it
// compiles, and must fail the check by name.
void Chime(int times);
