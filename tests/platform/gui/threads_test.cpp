// Any thread may set controls while another waits for events: no update is
// lost, the program's changes raise no event, and the user's all arrive.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/gui/gui.h"
#include "platform/gui/gui_test_fixture.h"

namespace tolvana::gui {
namespace {

using testing::HeadlessGui;
using testing::MainWindow;

constexpr int kRounds = 3000;
constexpr int kClickEvery = 50;
constexpr int kDone = 4711;

// "a17": the item a setter adds in its round 17.
std::string Named(const std::string& setter, int round) {
  std::string s = setter;
  s += std::to_string(round);
  return s;
}

class Threads : public HeadlessGui {};

TEST_F(Threads, TwoSettersAndAWaiter) {
  const int field = CreateString(AnyNumber, MainWindow, 0, 0, 100, 20, "");
  const int log = CreateEditor(AnyNumber, MainWindow, 0, 30, 300, 200);
  const int list = CreateList(AnyNumber, MainWindow, 0, 240, 100, 100);
  const int bar = CreateTrackBar(AnyNumber, MainWindow, 0, 350, 100, 20, 0, kRounds);
  const int button = CreateButton(AnyNumber, MainWindow, 0, 380, 80, 20, "Start");
  const int combo = CreateCombo(AnyNumber, MainWindow, 0, 410, 80, 20);
  for (const char* item : {"MKV", "MP4", "AVI"}) AddItem(combo, -1, item);

  int clicks = 0, others = 0;
  std::thread waiter([&] {
    for (;;) {
      const Event e = WaitEvent(MainWindow, -1);
      if (e.kind == EventMenu && e.menuId == kDone) return;
      if (e.kind == EventGadget && e.control == button)
        ++clicks;
      else
        ++others;
    }
  });
  std::atomic<bool> stopReading{false};
  std::thread reader([&] {
    while (!stopReading) {
      (void)GetText(log);
      (void)CountItems(list);
      (void)GetText(combo);
    }
  });
  auto setter = [&](const std::string& name) {
    for (int i = 0; i < kRounds; ++i) {
      SetText(field, Named(name, i));
      AddItem(list, -1, Named(name, i));
      AddItem(log, -1, name + " line " + std::to_string(i));
      SetText(combo, i % 2 ? "mp4" : "avi");
      if (name == "a") SetState(bar, i);
      if (i % kClickEvery == 0) {
        ASSERT_TRUE(SimulateClick(button));
      }
    }
  };
  std::thread a(setter, "a"), b(setter, "b");
  a.join();
  b.join();
  stopReading = true;
  reader.join();
  Event done;
  done.kind = EventMenu;
  done.window = MainWindow;
  done.menuId = kDone;
  ASSERT_TRUE(PostUserEvent(done));
  waiter.join();

  EXPECT_EQ(clicks, 2 * kRounds / kClickEvery);
  EXPECT_EQ(others, 0) << "the program's changes raised events";
  ASSERT_EQ(CountItems(list), 2 * kRounds);
  EXPECT_EQ(CountItems(log), 2 * kRounds);
  // Each thread's items are all there, in its own order.
  int nextA = 0, nextB = 0;
  for (int i = 0; i < 2 * kRounds; ++i) {
    const std::string item = GetItemText(list, i);
    if (item[0] == 'a')
      EXPECT_EQ(item, Named("a", nextA++));
    else
      EXPECT_EQ(item, Named("b", nextB++));
  }
  EXPECT_EQ(nextA, kRounds);
  EXPECT_EQ(nextB, kRounds);
  const std::string last = GetText(field);
  EXPECT_TRUE(last == Named("a", kRounds - 1) || last == Named("b", kRounds - 1)) << last;
  EXPECT_EQ(GetState(bar), kRounds - 1);
  EXPECT_EQ(GetText(combo), (kRounds - 1) % 2 ? "MP4" : "AVI");
}

TEST_F(Threads, WindowsOpenedAndClosedBesideAWaiter) {
  // The preview and the chapter editor open and close their windows on
  // their own threads while the main loop waits.
  std::thread waiter([] {
    while (WaitEvent(MainWindow, -1).kind != EventCloseWindow) {
    }
  });
  auto tool = [](int window) {
    for (int i = 0; i < 300; ++i) {
      ASSERT_TRUE(OpenWindow(window, 0, 0, 200, 100, "tool", WindowParentCentred));
      CreateButton(window * 10, window, 0, 0, 50, 20, "OK");
      SimulateClick(window * 10);
      EXPECT_EQ(WaitEvent(window, 0).control, window * 10);
      CloseWindow(window);
    }
  };
  std::thread preview(tool, 316), chapters(tool, 4);
  preview.join();
  chapters.join();
  SimulateClose(MainWindow);
  waiter.join();
  EXPECT_FALSE(IsWindow(316));
  EXPECT_FALSE(IsWindow(4));
}

}  // namespace
}  // namespace tolvana::gui
