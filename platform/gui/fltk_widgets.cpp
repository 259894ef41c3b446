// The widgets that mirror the store's windows and controls (GUI thread only).
// A sync reads a control from the store and makes its widget show it; a
// user's action goes back through the User* functions, which change the store
// and queue the event.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Input_Choice.H>
#include <FL/Fl_Int_Input.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Repeat_Button.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Slider.H>
#include <FL/Fl_Tabs.H>
#include <FL/Fl_Text_Display.H>
#include <FL/Fl_Text_Editor.H>
#include <FL/Fl_Tooltip.H>
#include <FL/fl_draw.H>
#undef None  // X11's macro; the toolkit has a Kind::None

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>

#include "platform/gui/fltk_internal.h"

namespace tolvana::gui::detail::fltk {
namespace {

constexpr int NotifyAll = -1;
constexpr int ToolTipWidth = 180;
constexpr int TabBarHeight = 24;

Fl_Color ToFl(int rgb) {
  return fl_rgb_color(static_cast<uchar>(RedOf(rgb)), static_cast<uchar>(GreenOf(rgb)),
                      static_cast<uchar>(BlueOf(rgb)));
}

int NumberOf(Fl_Widget* w) { return static_cast<int>(reinterpret_cast<std::intptr_t>(w->user_data())); }
void* AsData(int number) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(number)); }

// Repaints a widget; one without a box of its own needs its background too.
void Repaint(Fl_Widget* w) {
  if (w->box() == FL_NO_BOX && w->window())
    w->window()->damage(FL_DAMAGE_ALL, w->x() - 1, w->y() - 1, w->w() + 2, w->h() + 2);
  else
    w->redraw();
}

// ------------------------------------------------------------- widget kinds

// Drops and focus changes, for any widget.
struct MirrorSwitches {
  virtual ~MirrorSwitches() = default;
  bool dropTarget = false;
  bool reportsFocus = false;
};

template <class Base>
class Mirror : public Base, public MirrorSwitches {
 public:
  template <class... Args>
  explicit Mirror(Args... args) : Base(args...) {}

  int handle(int e) override {
    if (dropTarget) {
      switch (e) {
        case FL_DND_ENTER:
        case FL_DND_DRAG:
        case FL_DND_LEAVE:
          return 1;
        case FL_DND_RELEASE:
          dropping_ = true;
          return 1;
        case FL_PASTE:
          if (dropping_) {
            dropping_ = false;
            UserDrop(NumberOf(this), DecodeDroppedFiles(std::string(Fl::event_text(), Fl::event_length())));
            return 1;
          }
          break;
        default:
          break;
      }
    }
    const int used = Base::handle(e);
    if (reportsFocus && (e == FL_FOCUS || e == FL_UNFOCUS)) UserFocus(NumberOf(this), e == FL_FOCUS);
    return used;
  }

 private:
  bool dropping_ = false;
};

// A field whose text stands centred while the user is not typing in it.
class CentredInput : public Fl_Input {
 public:
  using Fl_Input::Fl_Input;
  void draw() override {
    if (Fl::focus() == this) {
      Fl_Input::draw();
      return;
    }
    draw_box();
    fl_font(textfont(), textsize());
    fl_color(active_r() ? textcolor() : fl_inactive(textcolor()));
    const int dx = Fl::box_dx(box()) + 2, dy = Fl::box_dy(box());
    fl_draw(value(), x() + dx, y() + dy, w() - 2 * dx, h() - 2 * dy, FL_ALIGN_CENTER | FL_ALIGN_CLIP, nullptr, 0);
  }
};

// The status bar: its text drawn as a bar of one field, and further fields
// with text sharing the right part of it, each sunk on its own, over what of
// the text reaches there. The rest of the bar looks the same either way.
class StatusBarBox : public Fl_Box {
 public:
  using Fl_Box::Fl_Box;
  std::vector<std::string> fields;  // fields 1 and up

  void draw() override {
    Fl_Box::draw();
    std::size_t count = fields.size();
    while (count > 0 && fields[count - 1].empty()) --count;
    if (count == 0) return;
    const int rightPart = w() * StatusFieldsPercent / 100;
    const int mainWidth = w() - rightPart;
    fl_font(labelfont(), labelsize());
    for (std::size_t i = 0; i < count; ++i) {
      const int left = x() + mainWidth + static_cast<int>(i) * rightPart / static_cast<int>(count);
      const int right = x() + mainWidth + static_cast<int>(i + 1) * rightPart / static_cast<int>(count);
      fl_draw_box(box(), left, y(), right - left, h(), color());
      fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
      fl_draw(fields[i].c_str(), left + 4, y(), right - left - 8, h(), FL_ALIGN_LEFT | FL_ALIGN_CLIP, nullptr, 0);
    }
  }
};

class FrameBox : public Fl_Box {
 public:
  using Fl_Box::Fl_Box;
  void draw() override {
    const int top = y() + labelsize() / 2;
    fl_draw_box(FL_ENGRAVED_FRAME, x(), top, w(), h() - (top - y()), color());
    const char* text = label();
    if (!text || !*text) return;
    fl_font(labelfont(), labelsize());
    int tw = 0, th = 0;
    fl_measure(text, tw, th);
    fl_color(parent() ? parent()->color() : FL_BACKGROUND_COLOR);
    fl_rectf(x() + 6, y(), std::min(tw + 6, w() - 12), th);
    fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
    fl_push_clip(x() + 6, y(), w() - 12, th);
    fl_draw(text, x() + 9, y(), tw, th, FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    fl_pop_clip();
  }
};

class ImageBox : public Fl_Box {
 public:
  using Fl_Box::Fl_Box;
  Fl_Image* picture = nullptr;
  void draw() override {
    draw_box();
    if (!picture) return;
    const int dx = Fl::box_dx(box()), dy = Fl::box_dy(box());
    picture->draw(x() + dx, y() + dy, w() - Fl::box_dw(box()), h() - Fl::box_dh(box()), 0, 0);
  }
};

class LinkButton : public Fl_Button {
 public:
  using Fl_Button::Fl_Button;
  void draw() override {
    if (box() != FL_NO_BOX) draw_box();
    const char* text = label();
    if (!text) return;
    fl_font(labelfont(), labelsize());
    fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
    fl_draw(text, x(), y(), w(), h(), FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    int tw = 0, th = 0;
    fl_measure(text, tw, th);
    const int base = y() + (h() + fl_height()) / 2 - fl_descent() + 1;
    fl_line(x(), base, x() + std::min(tw, w()), base);
  }
  int handle(int e) override {
    if (e == FL_ENTER && window()) window()->cursor(FL_CURSOR_HAND);
    if (e == FL_LEAVE && window()) window()->cursor(FL_CURSOR_DEFAULT);
    if (e == FL_ENTER || e == FL_LEAVE) return 1;
    return Fl_Button::handle(e);
  }
};

class TickSlider : public Fl_Slider {
 public:
  using Fl_Slider::Fl_Slider;
  bool ticks = false;
  void draw() override {
    if (!ticks) {
      Fl_Slider::draw();
      return;
    }
    const int band = h() * 2 / 3;
    fl_color(parent() ? parent()->color() : FL_BACKGROUND_COLOR);
    fl_rectf(x(), y() + band, w(), h() - band);
    Fl_Slider::draw(x(), y(), w(), band);
    const int lo = static_cast<int>(minimum()), hi = static_cast<int>(maximum());
    if (hi <= lo) return;
    fl_color(FL_FOREGROUND_COLOR);
    const int knob = static_cast<int>(slider_size() * w() + 0.5) / 2 + 3;
    for (int v = lo; v <= hi; ++v) {
      const int tx = x() + knob + (w() - 2 * knob) * (v - lo) / (hi - lo);
      fl_line(tx, y() + band + 1, tx, y() + h() - 2);
    }
  }
};

class Spin : public Fl_Group {
 public:
  Spin(int x, int y, int w, int h, bool numeric) : Fl_Group(x, y, w, h) {
    const int bw = std::min(16, w / 2);
    input = numeric ? new Fl_Int_Input(x, y, w - bw, h) : new Fl_Input(x, y, w - bw, h);
    up = new Fl_Repeat_Button(x + w - bw, y, bw, h / 2, "@8>");
    down = new Fl_Repeat_Button(x + w - bw, y + h / 2, bw, h - h / 2, "@2>");
    up->labelsize(7);
    down->labelsize(7);
    end();
    resizable(input);
  }
  Fl_Input* input;
  Fl_Repeat_Button* up;
  Fl_Repeat_Button* down;
};

// ------------------------------------------------------------------ entries

struct ControlEntry {
  Fl_Widget* widget = nullptr;
  std::uint64_t serial = 0;
  int window = -1;
  int panel = -1;
  Fl_Color defaultBack = FL_BACKGROUND_COLOR, defaultFront = FL_FOREGROUND_COLOR;
  std::vector<std::string> shownItems;  // items the widget shows
  bool itemsShown = false;
  std::vector<std::string> menuTexts;  // storage of the menu items' labels
  std::vector<Fl_Menu_Item> menu;
  std::unique_ptr<Fl_Text_Buffer> buffer;
  std::unique_ptr<Fl_RGB_Image> image;
  std::vector<std::uint8_t> pixels;
  std::uint64_t shownPicture = 0;
  std::vector<Fl_Group*> tabs;  // a panel's pages
  bool syncing = false;         // the editor's buffer is being set by the program
};

class MirrorWindow;

struct WindowEntry {
  MirrorWindow* widget = nullptr;
  std::uint64_t serial = 0;
};

std::map<int, WindowEntry> windows;
std::map<int, ControlEntry> controls;
std::map<int, Fl_Font> loadedFonts;  // font number -> FLTK font
std::deque<std::string> fontNames;   // FLTK keeps the name pointers
int fontsUsed = 0;

class MirrorWindow : public Fl_Double_Window {
 public:
  MirrorWindow(int number, int x, int y, int w, int h) : Fl_Double_Window(x, y, w, h), number_(number) {
    callback([](Fl_Widget* w, void*) { UserClose(static_cast<MirrorWindow*>(w)->number_); });
  }
  std::vector<Line> lines;

  void draw() override {
    Fl_Double_Window::draw();
    for (const Line& l : lines) {
      fl_color(ToFl(l.colour));
      fl_line(l.x1, l.y1, l.x2, l.y2);
    }
  }

  int handle(int e) override {
    if (e == FL_FOCUS || e == FL_PUSH) UserActivatedWindow(number_);
    if (e == FL_KEYDOWN || e == FL_SHORTCUT) {
      const int key = Fl::event_key();
      int code = 0;
      if (key >= FL_F + 1 && key <= FL_F + 12)
        code = ShortcutF(key - FL_F);
      else if (key >= 'a' && key <= 'z')
        code = key - 'a' + 'A';
      else if (key >= '0' && key <= '9')
        code = key;
      if (code) {
        if (Fl::event_state(FL_CTRL)) code |= ShortcutControl;
        if (Fl::event_state(FL_SHIFT)) code |= ShortcutShift;
        if (Fl::event_state(FL_ALT)) code |= ShortcutAlt;
        if (UserShortcut(number_, code)) return 1;
      }
    }
    return Fl_Double_Window::handle(e);
  }

  // A move or size the program did not ask for is the user's. FLTK also hands
  // on every report of the window system (the window mapped, configured) as
  // a resize to where the window already is; such a report can come after
  // the program has laid the window out anew and before the window takes
  // that layout, and recording it would undo the layout.
  void resize(int x, int y, int w, int h) override {
    const bool moved = x != this->x() || y != this->y() || w != this->w() || h != this->h();
    Fl_Double_Window::resize(x, y, w, h);
    if (!applying && moved) UserMovedWindow(number_, x, y, w, h);
  }

  bool applying = false;

 private:
  int number_;
};

// ------------------------------------------------------------ destruction

void DestroyControl(int number) {
  const auto it = controls.find(number);
  if (it == controls.end()) return;
  Fl_Widget* w = it->second.widget;
  if (w) {
    if (Fl_Group* parent = w->parent()) {
      if (Fl_Window* win = w->window()) win->damage(FL_DAMAGE_ALL, w->x() - 1, w->y() - 1, w->w() + 2, w->h() + 2);
      parent->remove(w);
    }
    delete w;
  }
  controls.erase(it);
}

void DestroyControlsOf(int window) {
  std::vector<int> numbers;
  for (const auto& [n, e] : controls)
    if (e.window == window) numbers.push_back(n);
  // Controls on tab pages first: their pages go with their panel.
  std::stable_partition(numbers.begin(), numbers.end(), [](int n) { return controls[n].panel >= 0; });
  for (const int n : numbers) DestroyControl(n);
}

void DestroyWindow(int number) {
  const auto it = windows.find(number);
  if (it == windows.end()) return;
  DestroyControlsOf(number);
  MirrorWindow* w = it->second.widget;
  windows.erase(it);
  w->hide();
  delete w;
}

// -------------------------------------------------------------- callbacks

// An action the store refuses (a control disabled a moment ago, a letter in a
// numeric field) is taken back: the widget shows the store again.
void Acted(bool taken, int number) {
  if (!taken) SyncControls({number});
}

void OnClick(Fl_Widget* w, void*) { Acted(UserClick(NumberOf(w), NumberOf(w)), NumberOf(w)); }
void OnOption(Fl_Widget* w, void*) {
  Acted(UserClick(NumberOf(w), NotifyAll), NumberOf(w));
}  // a second click must not clear it
void OnChoice(Fl_Widget* w, void*) {
  Acted(UserChoose(NumberOf(w), static_cast<Fl_Choice*>(w)->value(), NumberOf(w)), NumberOf(w));
}
void OnInput(Fl_Widget* w, void*) {
  Acted(UserType(NumberOf(w), static_cast<Fl_Input*>(w)->value(), NumberOf(w)), NumberOf(w));
}
void OnSlider(Fl_Widget* w, void*) {
  Acted(UserMove(NumberOf(w), static_cast<int>(static_cast<Fl_Slider*>(w)->value()), NumberOf(w)), NumberOf(w));
}
void OnList(Fl_Widget* w, void*) {
  const int line = static_cast<Fl_Hold_Browser*>(w)->value();
  Acted(line > 0 && UserChoose(NumberOf(w), line - 1, NumberOf(w)), NumberOf(w));
}
void OnTabs(Fl_Widget* w, void*) {
  auto* tabs = static_cast<Fl_Tabs*>(w);
  Acted(UserChoose(NumberOf(w), tabs->find(tabs->value()), NumberOf(w)), NumberOf(w));
}
void OnComboTyped(Fl_Widget* w, void*) {
  Acted(UserType(NumberOf(w), static_cast<Fl_Input*>(w)->value(), NotifyAll), NumberOf(w));
}
void OnComboPicked(Fl_Widget* w, void*) {
  Acted(UserChoose(NumberOf(w), static_cast<Fl_Menu_Button*>(w)->value(), NotifyAll), NumberOf(w));
}
void OnSpinTyped(Fl_Widget* w, void*) {
  const int number = NumberOf(w->parent());
  Acted(UserType(number, static_cast<Fl_Input*>(w)->value(), number), number);
}
void OnSpinStep(Fl_Widget* w, void* step) {
  const int number = NumberOf(w->parent());
  UserMove(number, GetState(number) + static_cast<int>(reinterpret_cast<std::intptr_t>(step)), NotifyAll);
}
void OnEditorChanged(int, int inserted, int deleted, int, const char*, void* data) {
  const int number = static_cast<int>(reinterpret_cast<std::intptr_t>(data));
  const auto it = controls.find(number);
  if (it == controls.end() || it->second.syncing || (!inserted && !deleted)) return;
  char* text = it->second.buffer->text();
  UserType(number, text, number);
  free(text);
}

// --------------------------------------------------------------- creation

Fl_Widget* NewWidget(const ControlData& c, ControlEntry& e) {
  const int x = c.x, y = c.y, w = std::max(1, c.w), h = std::max(1, c.h);
  switch (c.kind) {
    case Kind::Button:
    case Kind::ImageButton: {
      auto* b = new Mirror<Fl_Button>(x, y, w, h);
      b->callback(OnClick);
      return b;
    }
    case Kind::CheckBox: {
      auto* b = new Mirror<Fl_Check_Button>(x, y, w, h);
      b->callback(OnClick);
      return b;
    }
    case Kind::Option: {
      auto* b = new Mirror<Fl_Round_Button>(x, y, w, h);
      b->type(FL_TOGGLE_BUTTON);
      b->callback(OnOption);
      return b;
    }
    case Kind::String: {
      Fl_Input* in = (c.flags & StringNumeric)   ? static_cast<Fl_Input*>(new Mirror<Fl_Int_Input>(x, y, w, h))
                     : (c.flags & StringCentred) ? static_cast<Fl_Input*>(new Mirror<CentredInput>(x, y, w, h))
                                                 : new Mirror<Fl_Input>(x, y, w, h);
      dynamic_cast<MirrorSwitches*>(in)->reportsFocus = true;
      in->readonly((c.flags & StringReadOnly) ? 1 : 0);
      if (c.flags & StringBorderless) in->box(FL_FLAT_BOX);
      in->when(FL_WHEN_CHANGED);
      in->callback(OnInput);
      return in;
    }
    case Kind::Combo: {
      auto* ch = new Mirror<Fl_Choice>(x, y, w, h);
      ch->callback(OnChoice);
      return ch;
    }
    case Kind::EditableCombo: {
      auto* ic = new Mirror<Fl_Input_Choice>(x, y, w, h);
      ic->input()->user_data(AsData(c.number));
      ic->input()->when(FL_WHEN_CHANGED);
      ic->input()->callback(OnComboTyped, AsData(c.number));
      ic->menubutton()->callback(OnComboPicked, AsData(c.number));
      return ic;
    }
    case Kind::List: {
      auto* b = new Mirror<Fl_Hold_Browser>(x, y, w, h);
      b->format_char('\x01');  // items are plain text, never "@" formatting
      b->callback(OnList);
      return b;
    }
    case Kind::TrackBar: {
      auto* s = new Mirror<TickSlider>(x, y, w, h);
      s->type(FL_HOR_NICE_SLIDER);
      s->step(1);
      s->ticks = (c.flags & TrackBarTicks) != 0;
      s->callback(OnSlider);
      return s;
    }
    case Kind::Spin: {
      auto* s = new Mirror<Spin>(x, y, w, h, (c.flags & SpinNumeric) != 0);
      s->input->readonly((c.flags & SpinNoTyping) ? 1 : 0);
      s->input->when(FL_WHEN_CHANGED);
      s->input->callback(OnSpinTyped);
      s->up->callback(OnSpinStep, reinterpret_cast<void*>(std::intptr_t{1}));
      s->down->callback(OnSpinStep, reinterpret_cast<void*>(std::intptr_t{-1}));
      return s;
    }
    case Kind::Panel: {
      auto* t = new Mirror<Fl_Tabs>(x, y, w, h);
      t->end();
      t->callback(OnTabs);
      return t;
    }
    case Kind::Editor: {
      e.buffer = std::make_unique<Fl_Text_Buffer>();
      Fl_Text_Display* d = (c.flags & EditorReadOnly)
                               ? new Mirror<Fl_Text_Display>(x, y, w, h)
                               : static_cast<Fl_Text_Display*>(new Mirror<Fl_Text_Editor>(x, y, w, h));
      d->buffer(e.buffer.get());
      dynamic_cast<MirrorSwitches*>(d)->reportsFocus = true;
      if (c.flags & EditorWordWrap) d->wrap_mode(Fl_Text_Display::WRAP_AT_BOUNDS, 0);
      e.buffer->add_modify_callback(OnEditorChanged, AsData(c.number));
      return d;
    }
    case Kind::Image: {
      auto* b = new Mirror<ImageBox>(x, y, w, h);
      b->box((c.flags & ImageBorder) ? FL_THIN_DOWN_BOX : FL_FLAT_BOX);
      return b;
    }
    case Kind::Text: {
      auto* b = new Mirror<Fl_Box>(x, y, w, h);
      const Fl_Align side = (c.flags & TextRight)     ? FL_ALIGN_RIGHT
                            : (c.flags & TextCentred) ? FL_ALIGN_CENTER
                                                      : FL_ALIGN_LEFT;
      b->align(side | FL_ALIGN_INSIDE | FL_ALIGN_WRAP | FL_ALIGN_CLIP);
      return b;
    }
    case Kind::Frame:
      return new Mirror<FrameBox>(x, y, w, h);
    case Kind::Hyperlink: {
      auto* b = new Mirror<LinkButton>(x, y, w, h);
      b->box(FL_NO_BOX);
      b->callback(OnClick);
      return b;
    }
    case Kind::StatusBar: {
      auto* b = new Mirror<StatusBarBox>(x, y, w, h);
      b->box(FL_THIN_DOWN_BOX);
      b->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
      return b;
    }
    case Kind::None:
      break;
  }
  return nullptr;
}

void SetDropTarget(Fl_Widget* w, const ControlData& c) {
  if (auto* m = dynamic_cast<MirrorSwitches*>(w)) m->dropTarget = c.dropTarget;
}

Fl_Group* ParentFor(const ControlData& c) {
  if (c.panel >= 0) {
    const auto it = controls.find(c.panel);
    if (it != controls.end() && it->second.window == c.window && c.tab >= 0) {
      auto* tabs = static_cast<Fl_Tabs*>(it->second.widget);
      auto& pages = it->second.tabs;
      while (static_cast<int>(pages.size()) <= c.tab) {
        auto* page = new Fl_Group(tabs->x(), tabs->y() + TabBarHeight, tabs->w(), tabs->h() - TabBarHeight);
        page->end();
        page->hide();
        tabs->add(page);
        pages.push_back(page);
      }
      return pages[c.tab];
    }
  }
  const auto win = windows.find(c.window);
  return win == windows.end() ? nullptr : win->second.widget;
}

// ------------------------------------------------------------------ syncing

struct Snapshot {
  bool exists = false;
  ControlData data;
  bool hasPicture = false;
  PictureData picture;
  bool hasFont = false;
  FontData font;
};

bool SameItems(const ControlEntry& e, const std::vector<std::string>& items) {
  return e.itemsShown && e.shownItems == items;
}

void ShowMenu(ControlEntry& e, Fl_Menu_* menu, const std::vector<std::string>& items) {
  if (SameItems(e, items)) return;
  std::vector<std::string> texts;
  texts.reserve(items.size());
  for (const auto& item : items) texts.push_back(LabelText(item));
  std::vector<Fl_Menu_Item> array(items.size() + 1);
  for (auto& m : array) std::memset(static_cast<void*>(&m), 0, sizeof m);
  for (std::size_t i = 0; i < texts.size(); ++i) array[i].text = texts[i].c_str();
  menu->menu(array.data());
  e.menuTexts = std::move(texts);
  e.menu = std::move(array);
  e.shownItems = items;
  e.itemsShown = true;
}

void SetInputText(Fl_Input* in, const std::string& text) {
  if (std::strcmp(in->value(), text.c_str()) != 0) in->value(text.c_str());
}

// The editor shows line breaks of any style as LF.
std::string DisplayText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

void ShowEditorText(ControlEntry& e, Fl_Text_Display* d, const std::string& text) {
  const std::string shown = DisplayText(text);
  char* current = e.buffer->text();
  const std::string now(current);
  free(current);
  if (now == shown) return;
  e.syncing = true;
  if (!now.empty() && shown.compare(0, now.size(), now) == 0) {
    // A growing log: add the new lines and follow them, from the start of
    // the last line, so that a long line does not scroll the view to its
    // right end, where the shorter lines show nothing.
    e.buffer->append(shown.c_str() + now.size());
    d->insert_position(e.buffer->line_start(e.buffer->length()));
    d->show_insert_position();
  } else {
    e.buffer->text(shown.c_str());
  }
  e.syncing = false;
}

void ApplyFont(Fl_Widget* w, Kind kind, const Snapshot& s) {
  Fl_Font face = FL_HELVETICA;
  Fl_Fontsize size = FL_NORMAL_SIZE;
  if (s.hasFont) {
    auto it = loadedFonts.find(s.data.font);
    const std::string name = " " + s.font.name;  // " ": the plain style of the family
    if (it == loadedFonts.end() || std::strcmp(Fl::get_font(it->second), name.c_str()) != 0) {
      const Fl_Font slot = it == loadedFonts.end() ? static_cast<Fl_Font>(FL_FREE_FONT + fontsUsed++) : it->second;
      fontNames.push_back(name);
      Fl::set_font(slot, fontNames.back().c_str());
      loadedFonts[s.data.font] = slot;
    }
    face = loadedFonts[s.data.font];
    size = static_cast<Fl_Fontsize>(std::max(6, (s.font.size * 4 + 1) / 3));  // points at 96 dpi
  }
  w->labelfont(face);
  w->labelsize(size);
  switch (kind) {
    case Kind::String:
      static_cast<Fl_Input*>(w)->textfont(face), static_cast<Fl_Input*>(w)->textsize(size);
      break;
    case Kind::Combo:
      static_cast<Fl_Choice*>(w)->textfont(face), static_cast<Fl_Choice*>(w)->textsize(size);
      break;
    case Kind::EditableCombo:
      static_cast<Fl_Input_Choice*>(w)->textfont(face), static_cast<Fl_Input_Choice*>(w)->textsize(size);
      break;
    case Kind::List:
      static_cast<Fl_Hold_Browser*>(w)->textfont(face), static_cast<Fl_Hold_Browser*>(w)->textsize(size);
      break;
    case Kind::Spin:
      static_cast<Spin*>(w)->input->textfont(face), static_cast<Spin*>(w)->input->textsize(size);
      break;
    case Kind::Editor:
      static_cast<Fl_Text_Display*>(w)->textfont(face), static_cast<Fl_Text_Display*>(w)->textsize(size);
      break;
    default:
      break;
  }
}

void ApplyColours(Fl_Widget* w, const ControlEntry& e, const ControlData& c) {
  const Fl_Color back = c.back == DefaultColour ? e.defaultBack : ToFl(c.back);
  const Fl_Color front = c.front == DefaultColour ? e.defaultFront : ToFl(c.front);
  if (c.kind != Kind::EditableCombo && c.kind != Kind::Spin) w->color(back);
  switch (c.kind) {
    case Kind::String:
      static_cast<Fl_Input*>(w)->textcolor(front);
      break;
    case Kind::EditableCombo:
      static_cast<Fl_Input_Choice*>(w)->input()->color(back);
      static_cast<Fl_Input_Choice*>(w)->textcolor(front);
      break;
    case Kind::Spin:
      static_cast<Spin*>(w)->input->color(back);
      static_cast<Spin*>(w)->input->textcolor(front);
      break;
    case Kind::Editor:
      static_cast<Fl_Text_Display*>(w)->textcolor(front);
      break;
    case Kind::Combo:
      static_cast<Fl_Choice*>(w)->textcolor(front);
      break;
    case Kind::List:
      static_cast<Fl_Hold_Browser*>(w)->textcolor(front);
      break;
    default:
      w->labelcolor(front);
      break;
  }
  if (c.kind == Kind::Text && !(c.flags & TextBorder)) w->box(c.back == DefaultColour ? FL_NO_BOX : FL_FLAT_BOX);
  if (c.kind == Kind::Text && (c.flags & TextBorder)) w->box(FL_THIN_DOWN_BOX);
}

void ApplyPicture(ControlEntry& e, Fl_Widget* w, const Snapshot& s) {
  const std::uint64_t serial = s.hasPicture ? s.picture.serial : 0;
  if (serial == e.shownPicture && (e.image != nullptr) == s.hasPicture) return;
  if (s.data.kind == Kind::ImageButton) static_cast<Fl_Button*>(w)->image(nullptr);
  if (s.data.kind == Kind::Image) static_cast<ImageBox*>(w)->picture = nullptr;
  e.image.reset();
  e.pixels.clear();
  e.shownPicture = serial;
  if (!s.hasPicture) return;
  e.pixels = s.picture.rgba;
  e.image = std::make_unique<Fl_RGB_Image>(e.pixels.data(), s.picture.w, s.picture.h, 4);
  if (s.data.kind == Kind::ImageButton)
    static_cast<Fl_Button*>(w)->image(e.image.get());
  else
    static_cast<ImageBox*>(w)->picture = e.image.get();
}

// A one-line caption wider than its control is drawn in a smaller size.
void FitCaption(Fl_Widget* w, Kind kind) {
  int margin = 0;  // what the control draws beside its caption
  if (kind == Kind::Text || kind == Kind::Hyperlink) margin = 4;
  if (kind == Kind::Button) margin = 8;
  if (kind == Kind::CheckBox || kind == Kind::Option) margin = 22;
  const char* caption = w->label();
  if (margin == 0 || caption == nullptr || *caption == '\0' || std::strchr(caption, '\n') != nullptr) return;
  w->labelsize(FittingCaptionSize(w->w() - margin, w->labelsize(), [&](int size) {
    fl_font(w->labelfont(), size);
    int width = 0, height = 0;
    fl_measure(caption, width, height, 0);
    return width;
  }));
}

void ApplyContent(ControlEntry& e, Fl_Widget* w, const Snapshot& s) {
  const ControlData& c = s.data;
  switch (c.kind) {
    case Kind::Button:
    case Kind::Text:
    case Kind::Frame:
    case Kind::Hyperlink:
      w->copy_label(LabelText(c.text).c_str());
      break;
    case Kind::StatusBar:
      w->copy_label(LabelText(c.text).c_str());
      if (auto* bar = dynamic_cast<StatusBarBox*>(w)) bar->fields = c.fields;
      w->redraw();
      break;
    case Kind::CheckBox:
    case Kind::Option:
      w->copy_label(LabelText(c.text).c_str());
      static_cast<Fl_Button*>(w)->value(c.state ? 1 : 0);
      break;
    case Kind::ImageButton:
    case Kind::Image:
      ApplyPicture(e, w, s);
      break;
    case Kind::String:
      SetInputText(static_cast<Fl_Input*>(w), c.text);
      break;
    case Kind::Combo: {
      auto* ch = static_cast<Fl_Choice*>(w);
      ShowMenu(e, ch, c.items);
      if (c.state >= 0 && c.state < static_cast<int>(c.items.size()))
        ch->value(c.state);
      else
        ch->value(static_cast<const Fl_Menu_Item*>(nullptr));
      break;
    }
    case Kind::EditableCombo: {
      auto* ic = static_cast<Fl_Input_Choice*>(w);
      ShowMenu(e, ic->menubutton(), c.items);
      SetInputText(ic->input(), c.text);
      break;
    }
    case Kind::List: {
      auto* b = static_cast<Fl_Hold_Browser*>(w);
      if (!SameItems(e, c.items)) {
        b->clear();
        for (const auto& item : c.items) b->add(item.c_str());
        e.shownItems = c.items;
        e.itemsShown = true;
      }
      if (c.state >= 0 && c.state < b->size())
        b->value(c.state + 1);
      else
        b->deselect();
      break;
    }
    case Kind::TrackBar: {
      auto* sl = static_cast<Fl_Slider*>(w);
      sl->bounds(c.minimum, c.maximum);
      sl->value(c.state);
      break;
    }
    case Kind::Spin: {
      auto* sp = static_cast<Spin*>(w);
      SetInputText(sp->input, c.text);
      break;
    }
    case Kind::Panel: {
      auto* tabs = static_cast<Fl_Tabs*>(w);
      while (e.tabs.size() < c.items.size()) {
        auto* page = new Fl_Group(tabs->x(), tabs->y() + TabBarHeight, tabs->w(), tabs->h() - TabBarHeight);
        page->end();
        page->hide();
        tabs->add(page);
        e.tabs.push_back(page);
      }
      for (std::size_t i = 0; i < e.tabs.size(); ++i)
        e.tabs[i]->copy_label(i < c.items.size() ? LabelText(c.items[i]).c_str() : "");
      if (c.state >= 0 && c.state < static_cast<int>(e.tabs.size())) tabs->value(e.tabs[c.state]);
      break;
    }
    case Kind::Editor:
      ShowEditorText(e, static_cast<Fl_Text_Display*>(w), c.text);
      break;
    case Kind::None:
      break;
  }
}

void ApplyControl(int number, const Snapshot& s) {
  auto it = controls.find(number);
  std::vector<int> onPages;  // a panel's pages go with it: their controls are made again
  if (it != controls.end() && (!s.exists || it->second.serial != s.data.serial)) {
    for (const auto& [n, e] : controls)
      if (e.panel == number) onPages.push_back(n);
    for (const int n : onPages) DestroyControl(n);
    DestroyControl(number);
    it = controls.end();
  }
  if (!s.exists) {
    if (!onPages.empty()) SyncControls(onPages);
    return;
  }
  const ControlData& c = s.data;
  if (it == controls.end()) {
    Fl_Group* parent = ParentFor(c);
    if (!parent) return;  // its window is not shown yet; the window's sync brings it
    ControlEntry e;
    Fl_Group::current(nullptr);
    Fl_Widget* w = NewWidget(c, e);
    Fl_Group::current(nullptr);
    if (!w) return;
    w->user_data(AsData(number));
    e.widget = w;
    e.serial = c.serial;
    e.window = c.window;
    e.panel = c.panel;
    e.defaultBack = c.kind == Kind::EditableCombo ? static_cast<Fl_Input_Choice*>(w)->input()->color()
                    : c.kind == Kind::Spin        ? static_cast<Spin*>(w)->input->color()
                                                  : w->color();
    e.defaultFront = (c.kind == Kind::String || c.kind == Kind::Editor) ? FL_FOREGROUND_COLOR : w->labelcolor();
    parent->add(w);
    it = controls.emplace(number, std::move(e)).first;
  }
  ControlEntry& e = it->second;
  Fl_Widget* w = e.widget;
  if (w->x() != c.x || w->y() != c.y || w->w() != c.w || w->h() != c.h) {
    Repaint(w);
    w->resize(c.x, c.y, std::max(1, c.w), std::max(1, c.h));
  }
  ApplyFont(w, c.kind, s);
  ApplyColours(w, e, c);
  ApplyContent(e, w, s);
  FitCaption(w, c.kind);
  SetDropTarget(w, c);
  if (c.tooltip.empty()) {
    w->tooltip(nullptr);
  } else {
    fl_font(Fl_Tooltip::font(), Fl_Tooltip::size());
    const std::string wrapped = WrapToolTip(
        c.tooltip, ToolTipWidth, [](const std::string& line) { return static_cast<int>(fl_width(line.c_str())); });
    w->copy_tooltip(wrapped.c_str());
  }
  if (c.disabled)
    w->deactivate();
  else
    w->activate();
  if (c.hidden && w->visible()) w->hide();
  if (!c.hidden && !w->visible()) w->show();
  Repaint(w);
  if (!onPages.empty()) SyncControls(onPages);
}

}  // namespace

std::string LabelText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // FLTK draws a CR as "^M": the system's CR LF and lone CR become LF.
  for (const char ch : DisplayText(text)) {
    if (ch == '@' || ch == '&') out += ch;
    out += ch;
  }
  return out;
}

void SetUpLook() {
  FL_NORMAL_SIZE = 12;
  Fl_Tooltip::size(12);
  Fl::visual(FL_DOUBLE | FL_RGB);
}

void SyncWindow(int number) {
  bool exists = false;
  WindowData d;
  {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    if (const WindowData* w = FindWindow(s, number)) exists = true, d = *w;
  }
  auto it = windows.find(number);
  if (it != windows.end() && (!exists || it->second.serial != d.serial)) {
    DestroyWindow(number);
    it = windows.end();
  }
  if (!exists) return;
  bool created = false;
  if (it == windows.end()) {
    Fl_Group::current(nullptr);
    auto* w = new MirrorWindow(number, d.x, d.y, d.w, d.h);
    w->end();
    // An invisible box beyond the corner makes the window sizable while
    // every control keeps its place.
    auto* anchor = new Fl_Box(d.w + 10, d.h + 10, 1, 1);
    w->add(anchor);
    w->resizable(anchor);
    it = windows.emplace(number, WindowEntry{w, d.serial}).first;
    created = true;
  }
  MirrorWindow* w = it->second.widget;
  w->applying = true;
  w->copy_label(d.title.c_str());
  if (d.flags & WindowSizeBox)
    w->size_range(40, 30);
  else
    w->size_range(d.w, d.h, d.w, d.h);
  if (w->x() != d.x || w->y() != d.y || w->w() != d.w || w->h() != d.h) {
    // Sized by the program, the window keeps every control where it is,
    // also those beyond its old corner: the anchor moves to the new one.
    Fl_Widget* anchor = w->resizable();
    w->resizable(nullptr);
    w->resize(d.x, d.y, d.w, d.h);
    if (anchor) {
      anchor->position(d.w + 10, d.h + 10);
      w->init_sizes();
      w->resizable(anchor);
    }
  }
  w->applying = false;
  w->lines = d.lines;
  w->redraw();
  if (created) {
    // Its controls, made before the window was shown.
    std::vector<int> numbers;
    Store& s = TheStore();
    {
      std::lock_guard lock(s.mutex);
      for (const auto& [n, c] : s.controls)
        if (c.window == number) numbers.push_back(n);
    }
    SyncControls(numbers);
  }
  if (d.hidden && w->shown()) w->hide();
  if (!d.hidden && !w->shown()) w->show();
}

void SyncControls(const std::vector<int>& numbers) {
  std::vector<std::pair<int, Snapshot>> snaps;
  snaps.reserve(numbers.size());
  {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    for (const int n : numbers) {
      Snapshot snap;
      if (const ControlData* c = FindControl(s, n)) {
        snap.exists = true;
        snap.data = *c;
        if (c->picture >= 0) {
          const auto p = s.pictures.find(c->picture);
          if (p != s.pictures.end()) snap.hasPicture = true, snap.picture = p->second;
        }
        if (c->font >= 0) {
          const auto f = s.fonts.find(c->font);
          if (f != s.fonts.end()) snap.hasFont = true, snap.font = f->second;
        }
      }
      snaps.emplace_back(n, std::move(snap));
    }
  }
  // Freed controls first, then in the order they were made, so that panels
  // come before their pages' controls and later controls lie on top.
  std::stable_sort(snaps.begin(), snaps.end(), [](const auto& a, const auto& b) {
    if (a.second.exists != b.second.exists) return !a.second.exists;
    return a.second.data.serial < b.second.data.serial;
  });
  for (const auto& [n, snap] : snaps) ApplyControl(n, snap);
}

void DestroyAllWidgets() {
  std::vector<int> numbers;
  for (const auto& [n, w] : windows) numbers.push_back(n);
  for (const int n : numbers) DestroyWindow(n);
  controls.clear();
}

}  // namespace tolvana::gui::detail::fltk
