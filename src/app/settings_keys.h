#pragma once
// The one table of settings-file keys: for every key its line position in
// each kind of file, how its value is stored, what it holds, the default the
// loaders apply when it is missing, and the loader step that applies it.
// The writers walk it in the order of their kind; the loaders step by step.
#include <cstdint>
#include <span>
#include <string>

namespace tolvana {

enum class SettingsKind { Defaults, Preset, QueueJob };

enum class KeyValue { Text, Integer };

enum class KeyHolder {
  ControlText,   // the text of `control`
  ControlState,  // the state of `control`
  Global,        // the string global `global`
  FlagNumber,    // the flag text `global` written as a number, loaded back as its decimal text
  Version,       // versionText; tolvana.ini only, never loaded
  InputFolder,   // folder part of sourcePath; loaded into inputFolder
  OutputFolder,  // outputDir
  InputFile,     // sourcePath
  Fps,           // previewFps, six decimals
  AlwaysZero,    // the "state" of a text field, which has none: written as 0, loading changes nothing
};

// The steps of the loaders, in the order they run.
enum class LoadStep : std::uint8_t {
  Never,      // written, never applied
  Source,     // source and tracks (by the loader's own rules)
  Container,  // then UpdateForContainer
  Encoder,    // then UpdateForEncoder
  AudioCodecs,
  FilterBoxes,
  TrimFpsQmtrim,
  Profile,  // after the profile refresh
  Controls,
  ControlsLast,  // after the other control keys
  ConstantQuality,
  InputFolder,
  OutputFolder,  // by the loader's own rules
  Matrix,
  ManualCrop,  // by the manual-crop rules
  Extras,
  AudioOptions,
  Last,
};

// Flags of a key.
constexpr unsigned KeyKeepWhenEmpty = 1;      // an empty text keeps the present value
constexpr unsigned KeyOnlyOne = 2;            // only the value 1 is applied
constexpr unsigned KeyNotNegative = 4;        // a negative value is not applied
constexpr unsigned KeyPresetOnlyWhenSet = 8;  // presets carry it only when it is not ""
constexpr unsigned KeyOnlyWhenS = 16;         // written only when its text is exactly "s"
constexpr unsigned KeyCompanion = 32;         // written only right after the flag key above it
constexpr unsigned KeyEnableWhenSet = 64;     // loading a checked box also enables it

struct SettingsKey {
  const char* name;
  std::int16_t defaultsAt;  // line position in tolvana.ini, 0 = not carried
  std::int16_t presetAt;    // in a preset
  std::int16_t queueAt;     // in a queue job file
  KeyValue value;
  KeyHolder holder;
  int control;           // ControlText, ControlState, AlwaysZero
  std::string* global;   // Global, FlagNumber
  const char* fallback;  // the loaders' default, as text
  LoadStep step;
  unsigned flags;
};

// Every key, in tolvana.ini order.
std::span<const SettingsKey> SettingsKeys();
// The key's line position in a kind of file; 0 when the kind never carries it.
int KeyPosition(const SettingsKey& key, SettingsKind kind);
// The spelling a kind writes the key in. "Last Line AVS Script" is written
// twice in two letter cases; the file keeps the case of the later write,
// which differs between tolvana.ini and the other kinds.
std::string KeySpelling(const SettingsKey& key, SettingsKind kind);
// The key of that name (compared without regard to case), or nullptr.
const SettingsKey* FindSettingsKey(const std::string& name);

}  // namespace tolvana
