// Text, state and items of the controls as the program sets them.
#include <gtest/gtest.h>

#include "platform/gui/gui.h"
#include "platform/gui/gui_internal.h"
#include "platform/gui/gui_test_fixture.h"

namespace tolvana::gui {
namespace {

using testing::HeadlessGui;
using testing::MainWindow;

const std::vector<std::string> kCodecs = {"Copy Original", "Nero AAC", "Lame", "AC3"};

enum class Op { SetText, SetState };

struct ComboCase {
  const char* what;
  Kind kind;
  Op op;
  std::string text;
  int state;
  int expectedState;
  std::string expectedText;
};

class ComboRules : public HeadlessGui, public ::testing::WithParamInterface<ComboCase> {};

TEST_P(ComboRules, SetThenRead) {
  const ComboCase& c = GetParam();
  const int n = FilledControl(c.kind, 30, kCodecs);
  SetState(n, 1);  // "Nero AAC" selected before
  if (c.op == Op::SetText)
    SetText(n, c.text);
  else
    SetState(n, c.state);
  EXPECT_EQ(GetState(n), c.expectedState);
  EXPECT_EQ(GetText(n), c.expectedText);
  EXPECT_EQ(CountItems(n), 4);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ComboRules,
    ::testing::Values(
        ComboCase{"combo_text_selects_ignoring_case", Kind::Combo, Op::SetText, "LAME", 0, 2, "Lame"},
        ComboCase{"combo_text_exact", Kind::Combo, Op::SetText, "AC3", 0, 3, "AC3"},
        ComboCase{"combo_text_lower_case", Kind::Combo, Op::SetText, "copy original", 0, 0, "Copy Original"},
        ComboCase{"combo_text_no_match_changes_nothing", Kind::Combo, Op::SetText, "Ogg Vorbis", 0, 1, "Nero AAC"},
        ComboCase{"combo_text_prefix_is_no_match", Kind::Combo, Op::SetText, "Nero", 0, 1, "Nero AAC"},
        ComboCase{"combo_text_with_blank_is_no_match", Kind::Combo, Op::SetText, "AC3 ", 0, 1, "Nero AAC"},
        ComboCase{"combo_empty_text_clears", Kind::Combo, Op::SetText, "", 0, -1, ""},
        ComboCase{"combo_state_selects", Kind::Combo, Op::SetState, "", 3, 3, "AC3"},
        ComboCase{"combo_state_minus_one_clears", Kind::Combo, Op::SetState, "", -1, -1, ""},
        ComboCase{"combo_state_past_end_changes_nothing", Kind::Combo, Op::SetState, "", 4, 1, "Nero AAC"},
        ComboCase{"combo_state_below_minus_one_changes_nothing", Kind::Combo, Op::SetState, "", -2, 1, "Nero AAC"},
        ComboCase{"list_text_selects_ignoring_case", Kind::List, Op::SetText, "lame", 0, 2, "Lame"},
        ComboCase{"list_empty_text_clears", Kind::List, Op::SetText, "", 0, -1, ""},
        ComboCase{"editable_text_replaces", Kind::EditableCombo, Op::SetText, "LAME", 0, -1, "LAME"},
        ComboCase{"editable_text_equal_to_item_selects_it", Kind::EditableCombo, Op::SetText, "Lame", 0, 2, "Lame"},
        ComboCase{"editable_typed_width", Kind::EditableCombo, Op::SetText, "720", 0, -1, "720"},
        ComboCase{"editable_empty_text", Kind::EditableCombo, Op::SetText, "", 0, -1, ""},
        ComboCase{"editable_state_takes_item_text", Kind::EditableCombo, Op::SetState, "", 0, 0, "Copy Original"},
        ComboCase{"editable_state_minus_one_clears", Kind::EditableCombo, Op::SetState, "", -1, -1, ""},
        ComboCase{"editable_state_past_end_changes_nothing", Kind::EditableCombo, Op::SetState, "", 9, 1, "Nero AAC"}),
    [](const auto& info) { return std::string(info.param.what); });

class Items : public HeadlessGui {};

TEST_F(Items, AddAtEndAndAtPosition) {
  const int n = FilledControl(Kind::Combo, 9, {"NONE"});
  EXPECT_EQ(AddItem(n, -1, "track 2"), 1);
  EXPECT_EQ(AddItem(n, 1, "track 1"), 1);
  EXPECT_EQ(AddItem(n, 99, "last"), 3);  // past the end: at the end
  EXPECT_EQ(CountItems(n), 4);
  EXPECT_EQ(GetItemText(n, 0), "NONE");
  EXPECT_EQ(GetItemText(n, 1), "track 1");
  EXPECT_EQ(GetItemText(n, 2), "track 2");
  EXPECT_EQ(GetItemText(n, 3), "last");
  EXPECT_EQ(GetItemText(n, 4), "");
  EXPECT_EQ(GetItemText(n, -1), "");
}

TEST_F(Items, SelectionFollowsItsItem) {
  const int n = FilledControl(Kind::Combo, 9, {"a", "b", "c"});
  SetState(n, 1);
  AddItem(n, 0, "first");
  EXPECT_EQ(GetState(n), 2);
  EXPECT_EQ(GetText(n), "b");
  RemoveItem(n, 0);
  EXPECT_EQ(GetText(n), "b");
  RemoveItem(n, 2);  // after the selection
  EXPECT_EQ(GetText(n), "b");
  RemoveItem(n, 1);  // the selected item itself
  EXPECT_EQ(GetState(n), -1);
  EXPECT_EQ(GetText(n), "");
  RemoveItem(n, 5);  // out of range: nothing
  EXPECT_EQ(CountItems(n), 1);
}

TEST_F(Items, ClearEmptiesAndDeselects) {
  const int combo = FilledControl(Kind::Combo, 9, {"a", "b"});
  const int editable = FilledControl(Kind::EditableCombo, 18, {"Automatic", "720"});
  SetState(combo, 1);
  SetState(editable, 1);
  ClearItems(combo);
  ClearItems(editable);
  EXPECT_EQ(CountItems(combo), 0);
  EXPECT_EQ(GetState(combo), -1);
  EXPECT_EQ(GetText(editable), "");
  EXPECT_EQ(GetState(editable), -1);
}

TEST_F(Items, SetItemTextOfTheSelectedItem) {
  const int combo = FilledControl(Kind::Combo, 9, {"a", "b"});
  const int editable = FilledControl(Kind::EditableCombo, 18, {"a", "b"});
  SetState(combo, 1);
  SetState(editable, 1);
  SetItemText(combo, 1, "B");
  SetItemText(editable, 1, "B");
  SetItemText(combo, 7, "nothing");
  EXPECT_EQ(GetText(combo), "B");
  EXPECT_EQ(GetText(editable), "B");
  EXPECT_EQ(CountItems(combo), 2);
}

TEST_F(Items, ControlsWithoutItemsIgnoreThem) {
  const int button = CreateButton(7, MainWindow, 0, 0, 50, 20, "Start");
  EXPECT_EQ(AddItem(button, -1, "x"), -1);
  EXPECT_EQ(CountItems(button), 0);
  EXPECT_EQ(GetText(button), "Start");
  EXPECT_EQ(CountItems(12345), -1);  // no such control
  EXPECT_EQ(GetText(12345), "");
}

TEST_F(Items, EditorLinesAreItems) {
  const int log = CreateEditor(42, MainWindow, 0, 0, 300, 200, EditorVScroll);
  EXPECT_EQ(CountItems(log), 0);
  AddItem(log, -1, "10:00:00 first");
  AddItem(log, -1, "10:00:01 second");
  EXPECT_EQ(GetText(log), "10:00:00 first\n10:00:01 second");
  AddItem(log, 1, "between");
  EXPECT_EQ(GetItemText(log, 1), "between");
  RemoveItem(log, 0);
  EXPECT_EQ(GetText(log), "between\n10:00:01 second");
  ClearItems(log);
  EXPECT_EQ(GetText(log), "");
}

TEST_F(Items, EditorKeepsTheLineBreaksOfItsText) {
  // A loaded chapter list ends every line with CR: the last line is empty.
  const int editor = CreateEditor(4, MainWindow, 0, 0, 300, 200);
  SetText(editor, "CHAPTER01=00:00:00.000\rCHAPTER01NAME=Intro\r");
  EXPECT_EQ(CountItems(editor), 3);
  EXPECT_EQ(GetItemText(editor, 2), "");
  RemoveItem(editor, 2);
  AddItem(editor, 2, "CHAPTER02=00:10:00.000");
  EXPECT_EQ(GetText(editor), "CHAPTER01=00:00:00.000\rCHAPTER01NAME=Intro\rCHAPTER02=00:10:00.000");
  SetText(editor, "a\r\nb");
  AddItem(editor, -1, "c");
  EXPECT_EQ(GetText(editor), "a\r\nb\r\nc");
}

TEST_F(Items, PanelTabsAreItemsAndStateIsTheCurrentTab) {
  const int panel = CreatePanel(999, MainWindow, 0, 0, 790, 465);
  EXPECT_EQ(GetState(panel), -1);
  for (const char* tab : {"Basic Settings", "Advanced Settings", "Queued Job"}) AddItem(panel, -1, tab);
  EXPECT_EQ(GetState(panel), 0);  // the first tab became current
  SetState(panel, 2);
  EXPECT_EQ(GetText(panel), "Queued Job");
  SetState(panel, -1);  // a panel always shows a tab
  EXPECT_EQ(GetState(panel), 2);
  ASSERT_TRUE(OpenTabPage(panel, 1));
  const int box = CreateCheckBox(145, MainWindow, 10, 40, 100, 20, "HQ Deint");
  const int bar = CreateStatusBar(393, MainWindow);
  CloseTabPage();
  const int after = CreateCheckBox(146, MainWindow, 10, 40, 100, 20, "other");
  auto& s = detail::TheStore();
  std::lock_guard lock(s.mutex);
  EXPECT_EQ(s.controls[box].panel, panel);
  EXPECT_EQ(s.controls[box].tab, 1);
  EXPECT_EQ(s.controls[after].panel, -1);
  EXPECT_EQ(s.controls[bar].panel, -1) << "the status bar lies under the panel, on no tab";
}

class States : public HeadlessGui {};

TEST_F(States, TrackBarAndSpinStayInTheirRange) {
  const int bar = CreateTrackBar(16, MainWindow, 0, 0, 100, 20, 0, 20, TrackBarTicks);
  SetState(bar, 7);
  EXPECT_EQ(GetState(bar), 7);
  SetState(bar, 25);
  EXPECT_EQ(GetState(bar), 20);
  SetState(bar, -3);
  EXPECT_EQ(GetState(bar), 0);

  const int spin = CreateSpin(258, MainWindow, 0, 0, 50, 20, 1, 100, SpinNumeric);
  SetText(spin, "75");
  EXPECT_EQ(GetState(spin), 75);
  EXPECT_EQ(GetText(spin), "75");
  SetState(spin, 300);
  EXPECT_EQ(GetState(spin), 100);
  EXPECT_EQ(GetText(spin), "100");
  SetText(spin, "");  // the text goes, the value stays
  EXPECT_EQ(GetText(spin), "");
  EXPECT_EQ(GetState(spin), 100);
  SetControlRange(spin, 0, 51);  // the range changes at run time
  EXPECT_EQ(GetState(spin), 51);
  EXPECT_EQ(RangeMaximum(spin), 51);
}

TEST_F(States, ConsecutiveOptionsFormOneGroup) {
  const int a = CreateOption(240, MainWindow, 0, 0, 80, 20, "DSS x A/V");
  const int b = CreateOption(241, MainWindow, 0, 20, 80, 20, "DSS x A");
  const int c = CreateOption(AnyNumber, MainWindow, 0, 40, 80, 20, "No DSS");
  CreateText(AnyNumber, MainWindow, 0, 60, 80, 20, "ends the group");
  const int other = CreateOption(396, MainWindow, 0, 80, 80, 20, "another group");
  SetState(other, 1);
  for (const int o : {a, b, c}) EXPECT_EQ(GetState(o), 0) << "none chosen at start";
  SetState(a, 1);
  SetState(c, 1);
  EXPECT_EQ(GetState(a), 0);
  EXPECT_EQ(GetState(b), 0);
  EXPECT_EQ(GetState(c), 1);
  EXPECT_EQ(GetState(other), 1) << "another group is not touched";
  EXPECT_NE(c, other);
}

TEST_F(States, CheckBoxStateIsZeroOrOne) {
  const int box = CreateCheckBox(41, MainWindow, 0, 0, 80, 20, "Del Temp File");
  SetState(box, 5);
  EXPECT_EQ(GetState(box), 1);
  SetState(box, 0);
  EXPECT_EQ(GetState(box), 0);
}

class Numbers : public HeadlessGui {};

TEST_F(Numbers, CreatingAnExistingNumberReplacesTheControl) {
  ASSERT_TRUE(OpenWindow(8, 0, 0, 435, 202, "Constant Quality Mode", WindowParentCentred, MainWindow));
  const int old = FilledControl(Kind::Combo, 399, {"a", "b"});
  SetState(old, 1);
  EXPECT_EQ(CreateSpin(399, 8, 20, 130, 50, 20, 0, 51), 399);
  EXPECT_EQ(ControlKind(399), Kind::Spin);
  EXPECT_EQ(ControlWindow(399), 8);
  EXPECT_EQ(CountItems(399), 0);
  EXPECT_EQ(GetState(399), 0);
}

TEST_F(Numbers, FreshNumbersAndMissingWindows) {
  const int a = CreateText(AnyNumber, MainWindow, 0, 0, 10, 10, "Language");
  const int b = CreateText(AnyNumber, MainWindow, 0, 0, 10, 10, ")");
  EXPECT_GE(a, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(CreateButton(5, 77, 0, 0, 10, 10, "no window"), -1);
  EXPECT_FALSE(IsControl(5));
}

TEST_F(Numbers, ClosingAWindowFreesItsControls) {
  ASSERT_TRUE(OpenWindow(2, 10, 10, 670, 370, "Advanced Audio Options", WindowParentCentred));
  CreateButton(151, 2, 0, 0, 50, 20, "OK!");
  CreateButton(7, MainWindow, 0, 0, 50, 20, "Start Encoding");
  CloseWindow(2);
  EXPECT_FALSE(IsWindow(2));
  EXPECT_FALSE(IsControl(151));
  EXPECT_TRUE(IsControl(7));
}

TEST_F(Numbers, WindowsCentreOnTheDesktopOrTheirParent) {
  SetHeadlessDesktopSize(1280, 1024);
  ASSERT_TRUE(OpenWindow(0, 0, 0, 804, 489, "Main", WindowScreenCentred));
  EXPECT_EQ(WindowX(0), (1280 - 804) / 2);
  EXPECT_EQ(WindowY(0), (1024 - 489) / 2);
  ASSERT_TRUE(OpenWindow(8, 0, 0, 404, 89, "dialog", WindowParentCentred, 0));
  EXPECT_EQ(WindowX(8), WindowX(0) + 200);
  EXPECT_EQ(WindowY(8), WindowY(0) + 200);
  ASSERT_TRUE(OpenWindow(6, 0, 0, 680, 520, "Resized Preview", 0));
  EXPECT_EQ(WindowX(6), 0);
  EXPECT_EQ(ActiveWindow(), 6);
  EXPECT_FALSE(OpenWindow(9, 0, 0, 0, 10, "no size", 0));
  EXPECT_EQ(DesktopWidth(), 1280);
}

TEST_F(Numbers, StatusBarSpansTheBottomOfItsWindow) {
  const int bar = CreateStatusBar(393, MainWindow);
  EXPECT_EQ(ControlY(bar) + ControlHeight(bar), 489);
  EXPECT_EQ(ControlWidth(bar), 804);
  SetText(bar, "Saved log");
  EXPECT_EQ(GetText(bar), "Saved log");
  ResizeWindow(MainWindow, 0, 0, 900, 600);
  EXPECT_EQ(ControlY(bar) + ControlHeight(bar), 600);
  detail::UserMovedWindow(MainWindow, 10, 10, 1000, 700);  // the user drags the sizing border
  EXPECT_EQ(ControlY(bar) + ControlHeight(bar), 700);
  EXPECT_EQ(ControlWidth(bar), 1000);
  EXPECT_EQ(WindowWidth(MainWindow), 1000);
}

// Further fields of a status bar keep their own texts; the bar's text stays field 0.
TEST_F(Numbers, StatusBarFieldsAreKeptApartFromItsText) {
  const int bar = CreateStatusBar(393, MainWindow);
  const int box = CreateCheckBox(145, MainWindow, 10, 40, 100, 20, "HQ Deint");
  SetText(bar, "Encoding video");
  struct Step {
    int control, field;
    const char* text;
    const char* field1;  // field 1 afterwards
    const char* field2;
  };
  const Step steps[] = {
      {bar, 1, "[12.5%] 25/200 frames, 24.00 fps, eta 0:00:07", "[12.5%] 25/200 frames, 24.00 fps, eta 0:00:07", ""},
      {bar, 2, "pass 2", "[12.5%] 25/200 frames, 24.00 fps, eta 0:00:07", "pass 2"},
      {bar, 1, "", "", "pass 2"},
      {bar, 0, "no field 0 here", "", "pass 2"},  // the text is SetText's
      {box, 1, "not a status bar", "", "pass 2"},
      {bar, 2, "", "", ""},
  };
  for (const Step& step : steps) {
    SetStatusField(step.control, step.field, step.text);
    EXPECT_EQ(GetStatusField(bar, 1), step.field1) << step.text;
    EXPECT_EQ(GetStatusField(bar, 2), step.field2) << step.text;
    EXPECT_EQ(GetText(bar), "Encoding video") << step.text;
  }
  EXPECT_EQ(GetStatusField(bar, 0), "");
  EXPECT_EQ(GetStatusField(box, 1), "");
  EXPECT_EQ(GetText(box), "HQ Deint");
  SetText(bar, "");
  SetStatusField(bar, 1, "frame=  10");
  EXPECT_EQ(GetText(bar), "");
  EXPECT_EQ(GetStatusField(bar, 1), "frame=  10");
}

TEST_F(Numbers, LooksAreKeptInTheStore) {
  const int field = CreateString(59, MainWindow, 0, 0, 40, 20, "");
  SetControlColour(field, ColourPart::Back, Rgb(255, 0, 0));
  EXPECT_EQ(GetControlColour(field, ColourPart::Back), Rgb(255, 0, 0));
  EXPECT_EQ(GetControlColour(field, ColourPart::Front), DefaultColour);
  ASSERT_TRUE(LoadFont(1, "Courier New", 10));
  EXPECT_FALSE(LoadFont(2, "", 10));
  SetControlFont(field, 1);
  EXPECT_EQ(GetControlFont(field), 1);
  SetToolTip(field, "manual width");
  EXPECT_EQ(GetToolTip(field), "manual width");
  HideControl(field, true);
  DisableControl(field, true);
  EXPECT_TRUE(IsControlHidden(field));
  EXPECT_TRUE(IsControlDisabled(field));
  DrawLine(MainWindow, 200, 10, 200, 586, Rgb(0, 0, 255));
  DrawLine(MainWindow, 201, 10, 201, 586, Rgb(0, 0, 255));
  EXPECT_EQ(DrawnLineCount(MainWindow), 2);
  ClearDrawing(MainWindow);
  EXPECT_EQ(DrawnLineCount(MainWindow), 0);
}

}  // namespace
}  // namespace tolvana::gui
