// The user's actions raise events; the program's own changes do not.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "platform/gui/gui.h"
#include "platform/gui/gui_test_fixture.h"

namespace tolvana::gui {
namespace {

using testing::HeadlessGui;
using testing::MainWindow;

// One control of every kind that the user acts on, in the main window.
class EventsGui : public HeadlessGui {
 protected:
  void SetUp() override {
    HeadlessGui::SetUp();
    CreateButton(7, MainWindow, 0, 0, 80, 20, "Start Encoding");
    CreateCheckBox(41, MainWindow, 0, 20, 80, 20, "Del Temp File");
    CreateOption(240, MainWindow, 0, 40, 80, 20, "DSS x A/V");
    CreateOption(241, MainWindow, 0, 60, 80, 20, "DSS x A");
    FilledControl(Kind::Combo, 30, {"Copy Original", "Nero AAC", "Lame"});
    FilledControl(Kind::EditableCombo, 14, {"1/4 CD", "1 CD"});
    FilledControl(Kind::List, 71, {"queue1.ini", "queue2.ini"});
    CreateString(23, MainWindow, 0, 80, 40, 20, "1");
    CreateString(1, MainWindow, 0, 100, 400, 20, "", StringReadOnly);
    CreateString(51, MainWindow, 0, 100, 400, 20, "19", StringNumeric);
    CreateTrackBar(16, MainWindow, 0, 120, 100, 20, 0, 20, TrackBarTicks);
    CreateSpin(497, MainWindow, 0, 140, 50, 20, 0, 256, SpinNumeric);
    CreateSpin(498, MainWindow, 0, 160, 50, 20, 0, 256, SpinNumeric | SpinNoTyping);
    const int panel = CreatePanel(999, MainWindow, 0, 0, 790, 465);
    for (const char* tab : {"Basic", "Advanced", "Profiles", "Queue", "Log"}) AddItem(panel, -1, tab);
    CreateEditor(67, MainWindow, 0, 180, 300, 100);
    CreateHyperlink(290, MainWindow, 0, 300, 100, 20, "Open Tolvana Wiki", Rgb(0, 84, 227));
    CreateImageButton(143, MainWindow, 0, 320, 100, 30, -1);
    CreateText(92, MainWindow, 0, 350, 60, 20, "LowQual");
  }

  static Event Next() { return WaitEvent(MainWindow, 0); }
};

struct ActionCase {
  const char* what;
  std::function<bool()> act;
  int control;
  int type;
  std::function<void()> check;
};

class UserActions : public EventsGui, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(UserActions, ChangeTheStoreAndRaiseOneEvent) {
  const ActionCase& c = GetParam();
  ASSERT_TRUE(c.act());
  const Event e = Next();
  EXPECT_EQ(e.kind, EventGadget);
  EXPECT_EQ(e.window, MainWindow);
  EXPECT_EQ(e.control, c.control);
  EXPECT_EQ(e.type, c.type);
  c.check();
  EXPECT_EQ(Next().kind, EventNone) << "exactly one event";
}

INSTANTIATE_TEST_SUITE_P(
    Table, UserActions,
    ::testing::Values(ActionCase{"button_click", [] { return SimulateClick(7); }, 7, TypeClick, [] {}},
                      ActionCase{"check_box_click_toggles", [] { return SimulateClick(41); }, 41, TypeClick,
                                 [] { EXPECT_EQ(GetState(41), 1); }},
                      ActionCase{"option_click_selects_and_clears_its_group",
                                 [] {
                                   SetState(240, 1);
                                   return SimulateClick(241);
                                 },
                                 241, TypeClick,
                                 [] {
                                   EXPECT_EQ(GetState(241), 1);
                                   EXPECT_EQ(GetState(240), 0);
                                 }},
                      ActionCase{"combo_item_chosen_is_type_1", [] { return SimulateChoose(30, 2); }, 30,
                                 TypeItemChosen, [] { EXPECT_EQ(GetText(30), "Lame"); }},
                      ActionCase{"editable_combo_item_chosen_is_type_1", [] { return SimulateChoose(14, 1); }, 14,
                                 TypeItemChosen, [] { EXPECT_EQ(GetText(14), "1 CD"); }},
                      ActionCase{"editable_combo_typing_is_not_type_1", [] { return SimulateTyping(14, "700"); }, 14,
                                 TypeChange,
                                 [] {
                                   EXPECT_EQ(GetText(14), "700");
                                   EXPECT_EQ(GetState(14), -1);
                                 }},
                      ActionCase{"field_typing", [] { return SimulateTyping(23, "2"); }, 23, TypeChange,
                                 [] { EXPECT_EQ(GetText(23), "2"); }},
                      ActionCase{"list_choice", [] { return SimulateChoose(71, 1); }, 71, TypeClick,
                                 [] { EXPECT_EQ(GetText(71), "queue2.ini"); }},
                      ActionCase{"track_bar_move_is_clamped", [] { return SimulateMove(16, 25); }, 16, TypeClick,
                                 [] { EXPECT_EQ(GetState(16), 20); }},
                      ActionCase{"spin_arrow", [] { return SimulateMove(498, 3); }, 498, TypeChange,
                                 [] {
                                   EXPECT_EQ(GetState(498), 3);
                                   EXPECT_EQ(GetText(498), "3");
                                 }},
                      ActionCase{"spin_typing", [] { return SimulateTyping(497, "8"); }, 497, TypeChange,
                                 [] { EXPECT_EQ(GetState(497), 8); }},
                      ActionCase{"tab_change", [] { return SimulateChoose(999, 4); }, 999, TypeClick,
                                 [] { EXPECT_EQ(GetState(999), 4); }},
                      ActionCase{"editor_typing", [] { return SimulateTyping(67, "<x264>"); }, 67, TypeChange,
                                 [] { EXPECT_EQ(GetText(67), "<x264>"); }},
                      ActionCase{"hyperlink_click", [] { return SimulateClick(290); }, 290, TypeClick, [] {}},
                      ActionCase{"image_button_click", [] { return SimulateClick(143); }, 143, TypeClick, [] {}}),
    [](const auto& info) { return std::string(info.param.what); });

struct RefusalCase {
  const char* what;
  std::function<bool()> act;
};

class RefusedActions : public EventsGui, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedActions, RaiseNoEvent) {
  EXPECT_FALSE(GetParam().act());
  EXPECT_EQ(PendingEventCount(AnyWindow), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedActions,
    ::testing::Values(RefusalCase{"click_disabled_button",
                                  [] {
                                    DisableControl(7, true);
                                    return SimulateClick(7);
                                  }},
                      RefusalCase{"click_hidden_button",
                                  [] {
                                    HideControl(7, true);
                                    return SimulateClick(7);
                                  }},
                      RefusalCase{"click_static_text", [] { return SimulateClick(92); }},
                      RefusalCase{"click_missing_control", [] { return SimulateClick(4242); }},
                      RefusalCase{"type_into_read_only_field", [] { return SimulateTyping(1, "/x.avi"); }},
                      RefusalCase{"type_into_drop_down_combo", [] { return SimulateTyping(30, "Lame"); }},
                      RefusalCase{"type_letters_into_numeric_field", [] { return SimulateTyping(51, "1a"); }},
                      RefusalCase{"type_letters_into_numeric_spin", [] { return SimulateTyping(497, "ab"); }},
                      RefusalCase{"type_into_spin_without_typing", [] { return SimulateTyping(498, "5"); }},
                      RefusalCase{"type_line_break_into_field", [] { return SimulateTyping(23, "a\nb"); }},
                      RefusalCase{"type_carriage_return_into_field", [] { return SimulateTyping(23, "a\rb"); }},
                      RefusalCase{"type_control_character_into_field", [] { return SimulateTyping(23, "a\x1b"); }},
                      RefusalCase{"type_line_break_into_editable_combo", [] { return SimulateTyping(14, "700\r\n"); }},
                      RefusalCase{"choose_past_the_end", [] { return SimulateChoose(30, 3); }},
                      RefusalCase{"choose_minus_one", [] { return SimulateChoose(30, -1); }},
                      RefusalCase{"drop_without_drop_target", [] { return SimulateDrop(1, {"/a.avi"}); }},
                      RefusalCase{"unregistered_shortcut",
                                  [] { return SimulateShortcut(MainWindow, ShortcutControl | ShortcutF(9)); }},
                      RefusalCase{"close_missing_window", [] { return SimulateClose(55); }}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(EventsGui, ProgramChangesRaiseNoEvent) {
  SetText(30, "LAME");
  SetState(30, 0);
  SetText(14, "Write Here Custom MB Size");
  SetText(23, "3");
  SetText(1, "/movies/clip.avi");
  SetState(41, 1);
  SetState(241, 1);
  SetState(16, 12);
  SetState(497, 4);
  SetText(497, "6");
  SetState(999, 2);
  SetText(67, "profile");
  AddItem(71, -1, "queue3.ini");
  RemoveItem(71, 0);
  SetItemText(71, 0, "q.ini");
  ClearItems(30);
  HideControl(7, true);
  DisableControl(41, true);
  SetControlRange(497, 1, 9);
  SetControlColour(23, ColourPart::Back, Rgb(0, 204, 51));
  SetToolTip(23, "files");
  SetWindowTitle(MainWindow, "Tolvana 1");
  DrawLine(MainWindow, 0, 0, 10, 10, 0);
  EXPECT_EQ(PendingEventCount(AnyWindow), 0);
  EXPECT_EQ(WaitEvent(AnyWindow, 0).kind, EventNone);
}

TEST_F(EventsGui, DroppedFilesArriveOnePerLine) {
  EnableDrop(1, true);
  ASSERT_TRUE(SimulateDrop(1, {"/movies/a b.avi", "/movies/c.mkv", "/x"}));
  const Event e = Next();
  EXPECT_EQ(e.kind, EventDrop);
  EXPECT_EQ(e.control, 1);
  EXPECT_EQ(e.files, "/movies/a b.avi\n/movies/c.mkv\n/x");
  EXPECT_FALSE(SimulateDrop(1, {})) << "nothing dropped, no event";
}

TEST_F(EventsGui, ShortcutsAreMenuEventsOfTheirWindow) {
  ASSERT_TRUE(OpenWindow(316, 0, 0, 400, 40, "Tolvana Preview", WindowScreenCentred));
  AddKeyboardShortcut(MainWindow, ShortcutControl | ShortcutF(9), 9999);
  AddKeyboardShortcut(MainWindow, ShortcutControl | ShortcutF(10), 10000);
  AddKeyboardShortcut(MainWindow, ShortcutControl | ShortcutF(10), 10000);  // registered again each pass
  EXPECT_FALSE(SimulateShortcut(316, ShortcutControl | ShortcutF(9)));
  EXPECT_FALSE(SimulateShortcut(MainWindow, ShortcutF(9))) << "without Ctrl";
  ASSERT_TRUE(SimulateShortcut(MainWindow, ShortcutControl | ShortcutF(10)));
  ASSERT_TRUE(SimulateShortcut(MainWindow, ShortcutControl | ShortcutF(9)));
  Event e = Next();
  EXPECT_EQ(e.kind, EventMenu);
  EXPECT_EQ(e.menuId, 10000);
  EXPECT_EQ(Next().menuId, 9999);
  RemoveKeyboardShortcut(MainWindow, ShortcutControl | ShortcutF(9));
  EXPECT_FALSE(SimulateShortcut(MainWindow, ShortcutControl | ShortcutF(9)));
}

TEST_F(EventsGui, CloseRequestIsAnEventTheProgramDecidesOn) {
  ASSERT_TRUE(SimulateClose(MainWindow));
  const Event e = Next();
  EXPECT_EQ(e.kind, EventCloseWindow);
  EXPECT_EQ(e.window, MainWindow);
  EXPECT_TRUE(IsWindow(MainWindow)) << "the window stays until the program closes it";
}

TEST_F(EventsGui, EachWindowHasItsOwnEvents) {
  ASSERT_TRUE(OpenWindow(4, 100, 100, 330, 530, "Chapter Editor", 0));
  CreateButton(600, 4, 0, 0, 80, 20, "Add Chapter");
  SimulateClick(600);
  SimulateClick(7);
  SimulateClick(41);
  EXPECT_EQ(PendingEventCount(4), 1);
  EXPECT_EQ(PendingEventCount(MainWindow), 2);
  EXPECT_EQ(WaitEvent(MainWindow, 0).control, 7);  // first in, first out
  EXPECT_EQ(WaitEvent(4, 0).control, 600);
  EXPECT_EQ(WaitEvent(AnyWindow, 0).control, 41);
  EXPECT_EQ(WaitEvent(AnyWindow, 0).kind, EventNone);
  EXPECT_EQ(WaitEvent(77, -1).kind, EventNone) << "no such window: no endless wait";
}

TEST_F(EventsGui, ClosingTheWindowDropsItsEvents) {
  ASSERT_TRUE(OpenWindow(4, 100, 100, 330, 530, "Chapter Editor", 0));
  CreateButton(600, 4, 0, 0, 80, 20, "Add Chapter");
  SimulateClick(600);
  CloseWindow(4);
  EXPECT_EQ(PendingEventCount(AnyWindow), 0);
}

TEST_F(EventsGui, ABlockingWaitWakesForAnEventOfAnotherThread) {
  std::thread user([] { SimulateClick(7); });
  const Event e = WaitEvent(MainWindow, -1);
  user.join();
  EXPECT_EQ(e.control, 7);
}

TEST_F(EventsGui, ABlockingWaitEndsWhenItsWindowCloses) {
  ASSERT_TRUE(OpenWindow(10, 0, 0, 630, 388, "HCenc - Settings", 0));
  std::thread closer([] { CloseWindow(10); });
  const Event e = WaitEvent(10, -1);
  closer.join();
  EXPECT_EQ(e.kind, EventNone);
}

TEST_F(EventsGui, PostedEventsArriveAsTheyAre) {
  Event custom;
  custom.kind = EventMenu;
  custom.window = MainWindow;
  custom.menuId = 77;
  ASSERT_TRUE(PostUserEvent(custom));
  EXPECT_EQ(Next().menuId, 77);
  custom.window = 123;
  EXPECT_FALSE(PostUserEvent(custom)) << "no such window";
}

class ModalLoop : public EventsGui {
 protected:
  void SetUp() override {
    EventsGui::SetUp();
    ASSERT_TRUE(OpenWindow(8, 0, 0, 435, 202, "Constant Quality Mode", WindowParentCentred));
    CreateButton(398, 8, 170, 170, 80, 20, "OK");
  }
};

TEST_F(ModalLoop, TakesItsWindowsEventAndDropsTheOthers) {
  SimulateClick(7);
  SimulateClick(41);
  SimulateClick(398);
  SimulateClick(7);  // after the dialog's event: stays for the main loop
  const Event e = WaitModalEvent(8, 0);
  EXPECT_EQ(e.control, 398);
  EXPECT_EQ(PendingEventCount(MainWindow), 1);
  EXPECT_EQ(WaitEvent(MainWindow, 0).control, 7);
}

TEST_F(ModalLoop, DropsEventsOfOtherWindowsArrivingWhileItWaits) {
  std::thread user([] {
    SimulateClick(7);
    SimulateClose(MainWindow);
    SimulateClick(398);
  });
  const Event e = WaitModalEvent(8, -1);
  user.join();
  EXPECT_EQ(e.control, 398);
  EXPECT_EQ(PendingEventCount(AnyWindow), 0);
}

TEST_F(ModalLoop, PollWithNothingPendingDropsAndReturnsNone) {
  SimulateClick(7);
  EXPECT_EQ(WaitModalEvent(8, 0).kind, EventNone);
  EXPECT_EQ(PendingEventCount(MainWindow), 0);
}

}  // namespace
}  // namespace tolvana::gui
