#pragma once
// The QMtrim lines of the video script: the level functions of the adaptive
// QMLF filter and their imports, the statistics line of QMtrim.avs, and the
// chosen level script with the trim line t.txt in the encoding scripts.
// Level scripts write "xxx" and "yyy" for the output width and height; the
// writer puts in the sizes of the width choice. The line builders take their
// inputs as arguments; the Write... procedures read the controls and
// globals and write into the script being written.
#include <string>
#include <vector>

namespace tolvana {

// The levels of a level script, C0 to C7.
constexpr int kQmtrimLevels = 8;

// The chosen level script: scriptDir + the QMtrim script choice.
std::string LevelScriptPath();

// True when the filter choice holds the adaptive QMLF filter's name: its
// level functions are written, and the video script has no resize line.
bool AdaptiveLevelFilterChosen();

// What "xxx" and "yyy" of a level script become.
struct LevelSizes {
  bool replace = false;  // false: the width choice gives no size, the texts stay
  std::string width, height;
};

// The sizes of the width choice `widthChoice` ("Original", "AutoCrop Only",
// "Automatic" or a typed width), or of the manual width and height when
// manual crop/resize is on.
LevelSizes LevelSizesOf(const std::string& widthChoice, bool manualCropResize, const std::string& manualWidth,
                        const std::string& manualHeight, const std::string& sourceWidth,
                        const std::string& sourceHeight);

// The sizes of the main window's width choice and manual crop/resize.
LevelSizes LevelSizesOfTheWindow();

// A level script line's filter: the line from its sixth character ("C3 = Deen()" gives "Deen()").
std::string LevelLineFilter(const std::string& line);

// `line` with every "xxx" and "yyy", in any letter case, replaced.
std::string WithLevelSizes(const std::string& line, const LevelSizes& sizes);

// The adaptive filter's script made from its template: template lines
// holding "lvl" are dropped, and a line holding "function f_m<k>" gives the
// one-line function of level k from the level script's lines tagged for it
// ("C0", "C1", "C2 = " ... "C7 = "), each from its sixth character.
std::vector<std::string> AdaptiveLevelFunctionLines(const std::vector<std::string>& templateLines,
                                                    const std::vector<std::string>& levelScriptLines);

// The lines of the adaptive filter's script as the video script holds them:
// the globals of the output size are emptied when the sizes are numbers
// of their own (width "Original" or manual crop/resize).
std::vector<std::string> AdaptiveBodyLines(const std::vector<std::string>& okLines, bool sizesAreNumbers);

// The level script with its sizes, then the trim line, as the encoding
// scripts play them; none without the trim line.
std::vector<std::string> LevelScriptAndTrimLines(const std::vector<std::string>& levelScriptLines,
                                                 const std::vector<std::string>& trimLines, bool haveTrimFile,
                                                 const LevelSizes& sizes);

// The work-folder file that holds the adaptive filter's generated script.
std::string AdaptiveLevelScriptPath();

// Section writers, in the order of the script.
void WriteAdaptiveLevelFunctions();  // with the filter's import
void WriteQmlImportLine();
void WriteAdaptiveLevelBody();
void WriteQmStatisticsLine(const std::string& scriptFileName);
void WriteLevelScriptAndTrimLines();

}  // namespace tolvana
