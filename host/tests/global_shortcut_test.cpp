// Accelerator texts and the bookkeeping of registered shortcuts, over a
// grabber that records instead of touching a display.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <set>

#include "components/global_shortcut/accelerator.hpp"
#include "components/global_shortcut/shortcut_registry.hpp"

using namespace global_shortcut;

namespace {

TEST(Accelerator, ValidTextsGiveTheirKeyAndCanonicalForm) {
  struct Case {
    const char* text;
    unsigned modifiers;
    const char* key;
    unsigned keysym;
    const char* canonical;
  };
  const Case cases[] = {
      {"Ctrl+Alt+S", kCtrl | kAlt, "S", XK_s, "Ctrl+Alt+S"},
      {"ctrl+alt+s", kCtrl | kAlt, "S", XK_s, "Ctrl+Alt+S"},
      {"Super+Shift+Alt+Ctrl+Z", kCtrl | kAlt | kShift | kSuper, "Z", XK_z, "Ctrl+Alt+Shift+Super+Z"},
      {" Ctrl + Shift + F5 ", kCtrl | kShift, "F5", XK_F5, "Ctrl+Shift+F5"},
      {"F9", 0, "F9", XK_F9, "F9"},
      {"f24", 0, "F24", XK_F24, "F24"},
      {"Alt+0", kAlt, "0", XK_0, "Alt+0"},
      {"Ctrl+9", kCtrl, "9", XK_9, "Ctrl+9"},
      {"Ctrl+F", kCtrl, "F", XK_f, "Ctrl+F"},
      {"Ctrl+Space", kCtrl, "Space", XK_space, "Ctrl+Space"},
      {"Ctrl+Enter", kCtrl, "Enter", XK_Return, "Ctrl+Enter"},
      {"Alt+Backspace", kAlt, "Backspace", XK_BackSpace, "Alt+Backspace"},
      {"Super+Tab", kSuper, "Tab", XK_Tab, "Super+Tab"},
      {"Ctrl+pageup", kCtrl, "PageUp", XK_Page_Up, "Ctrl+PageUp"},
      {"Ctrl+PageDown", kCtrl, "PageDown", XK_Page_Down, "Ctrl+PageDown"},
      {"Shift+F5", kShift, "F5", XK_F5, "Shift+F5"},
      {"Ctrl+Alt+Shift+H", kCtrl | kAlt | kShift, "H", XK_h, "Ctrl+Alt+Shift+H"},
      {"Ctrl+Alt+C", kCtrl | kAlt, "C", XK_c, "Ctrl+Alt+C"},
      {"Super+V", kSuper, "V", XK_v, "Super+V"},
      {"Ctrl+Shift+S", kCtrl | kShift, "S", XK_s, "Ctrl+Shift+S"},
      {"Ctrl+Alt+Delete", kCtrl | kAlt, "Delete", XK_Delete, "Ctrl+Alt+Delete"},
      {"Alt+Up", kAlt, "Up", XK_Up, "Alt+Up"},
      {"Alt+Down", kAlt, "Down", XK_Down, "Alt+Down"},
      {"Alt+Left", kAlt, "Left", XK_Left, "Alt+Left"},
      {"Alt+Right", kAlt, "Right", XK_Right, "Alt+Right"},
  };
  for (const Case& c : cases) {
    auto a = parse_accelerator(c.text);
    ASSERT_TRUE(a.ok()) << c.text << ": " << a.error();
    EXPECT_EQ(a->modifiers, c.modifiers) << c.text;
    EXPECT_EQ(a->key, c.key) << c.text;
    EXPECT_EQ(a->keysym, c.keysym) << c.text;
    EXPECT_EQ(a->text(), c.canonical) << c.text;
  }
}

TEST(Accelerator, MalformedTextsSayWhatIsWrong) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "invalid shortcut ``: the text is empty"},
      {"   ", "invalid shortcut `   `: the text is empty"},
      {"Ctrl++S", "invalid shortcut `Ctrl++S`: a part between \"+\" signs is empty"},
      {"Ctrl+Alt+", "invalid shortcut `Ctrl+Alt+`: a part between \"+\" signs is empty"},
      {"+S", "invalid shortcut `+S`: a part between \"+\" signs is empty"},
      {"Hyper+S", "invalid shortcut `Hyper+S`: `Hyper` is not a modifier (use Ctrl, Alt, Shift or Super)"},
      {"S+Ctrl", "invalid shortcut `S+Ctrl`: `S` is not a modifier (use Ctrl, Alt, Shift or Super)"},
      {"Ctrl+ctrl+S", "invalid shortcut `Ctrl+ctrl+S`: `Ctrl` is given twice"},
      {"Ctrl+Alt", "invalid shortcut `Ctrl+Alt`: no key after the modifiers"},
      {"Shift", "invalid shortcut `Shift`: no key after the modifiers"},
      {"S", "invalid shortcut `S`: only F1–F24 may be used without a modifier"},
      {"Space", "invalid shortcut `Space`: only F1–F24 may be used without a modifier"},
      {"7", "invalid shortcut `7`: only F1–F24 may be used without a modifier"},
  };
  for (const auto& [text, message] : cases) {
    auto a = parse_accelerator(text);
    ASSERT_FALSE(a.ok()) << text;
    EXPECT_EQ(a.error(), message) << text;
  }
}

// Grabbed, these would take keys from whatever program the user types in.
TEST(Accelerator, ShiftAloneAndTheEditingShortcutsAreRefused) {
  const std::string typing =
      "with Shift alone it would take the key from typing in other programs; add Ctrl, Alt or Super";
  const std::string editing =
      "it is one of the system's editing shortcuts (copy, paste, cut, undo, select all and the like)";
  const std::pair<const char*, const std::string*> cases[] = {
      {"Shift+H", &typing},      {"shift+w", &typing},      {"Shift+1", &typing},         {"Shift+Space", &typing},
      {"Shift+Enter", &typing},  {"Shift+Tab", &typing},    {"Shift+Home", &typing},      {"Shift+Left", &typing},
      {"Shift+Insert", &typing}, {"Shift+Delete", &typing}, {"Ctrl+C", &editing},         {"ctrl+v", &editing},
      {"Ctrl+X", &editing},      {"Ctrl+Z", &editing},      {"Ctrl+Shift+Z", &editing},   {"Ctrl+Y", &editing},
      {"Ctrl+A", &editing},      {"Ctrl+Insert", &editing}, {"Ctrl+Backspace", &editing}, {"Ctrl+Shift+Left", &editing},
      {"Ctrl+End", &editing},
  };
  for (const auto& [text, reason] : cases) {
    auto a = parse_accelerator(text);
    ASSERT_FALSE(a.ok()) << text;
    EXPECT_EQ(a.error(), "invalid shortcut `" + std::string(text) + "`: " + *reason) << text;
  }
}

TEST(Accelerator, KeysOutsideTheRecordersSetAreRefused) {
  for (const char* text : {"Ctrl+Esc", "Ctrl+Escape", "Ctrl+F0", "Ctrl+F25", "Ctrl+F05", "Ctrl+KP_1", "Ctrl+,",
                           "Ctrl+Ы", "Ctrl+AB", "Ctrl+Plus"}) {
    auto a = parse_accelerator(text);
    ASSERT_FALSE(a.ok()) << text;
    EXPECT_NE(a.error().find("is not a supported key"), std::string::npos) << a.error();
  }
}

// Holds grabs like the X server would; `taken` are held by another program.
struct FakeGrabber : KeyGrabber {
  std::set<std::string> taken;
  std::multiset<std::string> held;
  std::vector<std::string> log;
  shell::Status grab(const Accelerator& a, std::string_view text) override {
    log.push_back("grab " + a.text());
    if (taken.count(a.text())) return shell::err("`" + std::string(text) + "` is already taken by another program");
    held.insert(a.text());
    return shell::ok_status();
  }
  void ungrab(const Accelerator& a) override {
    log.push_back("ungrab " + a.text());
    auto it = held.find(a.text());
    if (it != held.end()) held.erase(it);
  }
};

const Channel kMain{"main", 4};

TEST(ShortcutRegistry, ATakenCombinationFailsTheWholeCallAndReleasesWhatItTook) {
  FakeGrabber g;
  g.taken = {"Ctrl+Alt+K"};
  ShortcutRegistry r(g);
  ASSERT_TRUE(r.register_all({"Ctrl+Alt+S"}, kMain).ok());
  auto s = r.register_all({"Ctrl+Alt+J", "Ctrl+Alt+K"}, kMain);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error(), "`Ctrl+Alt+K` is already taken by another program");
  EXPECT_EQ(g.held, (std::multiset<std::string>{"Ctrl+Alt+S"}));
  EXPECT_FALSE(*r.is_registered("Ctrl+Alt+J"));
  EXPECT_TRUE(*r.is_registered("Ctrl+Alt+S"));
}

TEST(ShortcutRegistry, BadTextsRegisterNothing) {
  FakeGrabber g;
  ShortcutRegistry r(g);
  for (const std::vector<std::string>& list :
       {std::vector<std::string>{"Ctrl+Alt+S", "Ctrl+"}, std::vector<std::string>{"Ctrl+Alt+S", "alt+ctrl+s"}}) {
    auto s = r.register_all(list, kMain);
    EXPECT_FALSE(s.ok());
    EXPECT_TRUE(g.log.empty()) << "nothing may be grabbed before every text is known good";
    EXPECT_EQ(r.size(), 0u);
  }
  EXPECT_EQ(r.register_all({"Ctrl+Alt+S", "alt+ctrl+s"}, kMain).error(), "the shortcut `alt+ctrl+s` is given twice");
}

TEST(ShortcutRegistry, RegisteringAHeldShortcutAgainMovesItToTheNewChannel) {
  FakeGrabber g;
  ShortcutRegistry r(g);
  ASSERT_TRUE(r.register_all({"Ctrl+Alt+S"}, kMain).ok());
  const Channel reloaded{"main", 1};
  ASSERT_TRUE(r.register_all({"ctrl+alt+s"}, reloaded).ok());
  EXPECT_EQ(g.held.count("Ctrl+Alt+S"), 1u) << "grabbed once, not twice";
  auto e = r.pressed("Ctrl+Alt+S");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->channel, reloaded);
  EXPECT_EQ(e->shortcut, "ctrl+alt+s");  // the text as the page gave it last
}

TEST(ShortcutRegistry, UnregisterReleasesByAnySpellingAndSkipsUnknownOnes) {
  FakeGrabber g;
  ShortcutRegistry r(g);
  ASSERT_TRUE(r.register_all({"Ctrl+Alt+S", "Super+F1"}, kMain).ok());
  EXPECT_FALSE(r.unregister({"alt+ctrl+s", "Ctrl+"}).ok());
  EXPECT_EQ(r.size(), 2u) << "a malformed text fails the call before anything is released";
  ASSERT_TRUE(r.unregister({"alt+ctrl+s", "Ctrl+Alt+X"}).ok());
  EXPECT_EQ(g.held, (std::multiset<std::string>{"Super+F1"}));
  r.unregister_all();
  EXPECT_TRUE(g.held.empty());
  EXPECT_EQ(r.size(), 0u);
  EXPECT_FALSE(r.is_registered("Ctrl+").ok());
}

TEST(ShortcutRegistry, ANewDocumentReleasesOnlyWhatItsWindowRegistered) {
  FakeGrabber g;
  ShortcutRegistry r(g);
  ASSERT_TRUE(r.register_all({"Ctrl+Alt+S", "Super+F1"}, kMain).ok());
  ASSERT_TRUE(r.register_all({"Ctrl+Alt+W"}, Channel{"widget", 4}).ok());
  r.unregister_window("main");
  EXPECT_EQ(g.held, (std::multiset<std::string>{"Ctrl+Alt+W"}));
  EXPECT_FALSE(r.pressed("Ctrl+Alt+S")) << "the old page's handler id means nothing in the new one";
  EXPECT_TRUE(r.pressed("Ctrl+Alt+W"));
  r.unregister_window("toast");  // none of its own: nothing changes
  EXPECT_EQ(r.size(), 1u);
}

TEST(ShortcutRegistry, EachPressAndReleaseGivesOneEventRepeatsGiveNone) {
  FakeGrabber g;
  ShortcutRegistry r(g);
  ASSERT_TRUE(r.register_all({"Ctrl+Alt+S"}, kMain).ok());
  std::vector<std::string> states;
  auto note = [&](std::optional<ShortcutEvent> e) {
    if (e) states.push_back(e->state);
  };
  note(r.released("Ctrl+Alt+S"));  // a release with no press
  note(r.pressed("Ctrl+Alt+S"));
  note(r.pressed("Ctrl+Alt+S"));  // key repeat while held
  note(r.pressed("Ctrl+Alt+S"));
  note(r.released("Ctrl+Alt+S"));
  note(r.released("Ctrl+Alt+S"));
  note(r.pressed("Ctrl+Alt+S"));
  note(r.released("Ctrl+Alt+S"));
  note(r.pressed("Ctrl+Alt+X"));  // not ours
  EXPECT_EQ(states, (std::vector<std::string>{"Pressed", "Released", "Pressed", "Released"}));
}

}  // namespace
