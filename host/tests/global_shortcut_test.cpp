// Accelerator texts and the bookkeeping of registered shortcuts, over a
// grabber that records instead of touching a display.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "components/global_shortcut/accelerator.hpp"
#include "components/global_shortcut/shortcut_registry.hpp"

using namespace global_shortcut;

namespace {

// Each row goes through parse_accelerator once, and four results are checked: the modifier bits,
// the key name, the X keysym and the text rebuilt from them. Letter case and spaces around the
// parts are ignored, and text() writes modifiers in the order Ctrl, Alt, Shift, Super whatever
// order came in, so two spellings of one shortcut compare equal.
TEST(Accelerator, ValidTextsGiveTheirKeyAndCanonicalForm) {
  struct Case {
    const char* text;
    unsigned modifiers;
    const char* key;
    unsigned keysym;
    const char* canonical;
  };
  // The key name of a letter is upper case while its keysym is the lower-case one: "ctrl+alt+s"
  // gives key "S" and XK_s. "Super+Shift+Alt+Ctrl+Z" comes back as "Ctrl+Alt+Shift+Super+Z".
  const Case cases[] = {
      {"Ctrl+Alt+S", kCtrl | kAlt, "S", XK_s, "Ctrl+Alt+S"},
      {"ctrl+alt+s", kCtrl | kAlt, "S", XK_s, "Ctrl+Alt+S"},
      {"Super+Shift+Alt+Ctrl+Z", kCtrl | kAlt | kShift | kSuper, "Z", XK_z, "Ctrl+Alt+Shift+Super+Z"},
      {" Ctrl + Shift + F5 ", kCtrl | kShift, "F5", XK_F5, "Ctrl+Shift+F5"},
      {"Alt+0", kAlt, "0", XK_0, "Alt+0"},
      {"super+f24", kSuper, "F24", XK_F24, "Super+F24"},
      {"Ctrl+Alt+F13", kCtrl | kAlt, "F13", XK_F13, "Ctrl+Alt+F13"},
      {"Ctrl+Alt+Space", kCtrl | kAlt, "Space", XK_space, "Ctrl+Alt+Space"},
      {"Ctrl+Enter", kCtrl, "Enter", XK_Return, "Ctrl+Enter"},
      {"Alt+Backspace", kAlt, "Backspace", XK_BackSpace, "Alt+Backspace"},
      {"Super+Tab", kSuper, "Tab", XK_Tab, "Super+Tab"},
      {"Ctrl+pageup", kCtrl, "PageUp", XK_Page_Up, "Ctrl+PageUp"},
      {"Ctrl+PageDown", kCtrl, "PageDown", XK_Page_Down, "Ctrl+PageDown"},
      {"Shift+F5", kShift, "F5", XK_F5, "Shift+F5"},
      {"Ctrl+Alt+Shift+H", kCtrl | kAlt | kShift, "H", XK_h, "Ctrl+Alt+Shift+H"},
      {"Ctrl+Alt+C", kCtrl | kAlt, "C", XK_c, "Ctrl+Alt+C"},
      {"Super+V", kSuper, "V", XK_v, "Super+V"},
      {"Alt+Up", kAlt, "Up", XK_Up, "Alt+Up"},
      {"Alt+Down", kAlt, "Down", XK_Down, "Alt+Down"},
      {"Alt+Left", kAlt, "Left", XK_Left, "Alt+Left"},
      {"Alt+Right", kAlt, "Right", XK_Right, "Alt+Right"},
  };
  for (const Case& c : cases) {
    auto a = parse_accelerator(c.text);
    // A failed parse has no value to look at, so the test stops here before the lines below reach
    // through the result.
    ASSERT_TRUE(a.ok()) << c.text << ": " << a.error();
    EXPECT_EQ(a->modifiers, c.modifiers) << c.text;
    EXPECT_EQ(a->key, c.key) << c.text;
    EXPECT_EQ(a->keysym, c.keysym) << c.text;
    EXPECT_EQ(a->text(), c.canonical) << c.text;
  }
}

// The message quotes the whole text exactly as it was given, blanks included, and then names the
// first problem. A wrong part is quoted as typed, but a repeated modifier by its canonical name:
// "Ctrl+ctrl+S" complains of `Ctrl`.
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
      {"S", "invalid shortcut `S`: a key needs a modifier (Ctrl, Alt or Super)"},
      {"Space", "invalid shortcut `Space`: a key needs a modifier (Ctrl, Alt or Super)"},
      {"7", "invalid shortcut `7`: a key needs a modifier (Ctrl, Alt or Super)"},
  };
  for (const auto& [text, message] : cases) {
    auto a = parse_accelerator(text);
    ASSERT_FALSE(a.ok()) << text;
    EXPECT_EQ(a.error(), message) << text;
  }
}

// Grabbed, these would take keys from whatever program the user types in.
TEST(Accelerator, ShiftAloneAndOtherProgramsKeysAreRefused) {
  // Four reasons cover the whole table, and the rows point at them. The reason depends on the
  // modifiers as much as on the key: Tab is refused as typing with Shift, as another program's key
  // with Ctrl and as the desktop's with Alt.
  const std::string typing =
      "with Shift alone it would take the key from typing in other programs; add Ctrl, Alt or Super";
  const std::string programs =
      "it is a shortcut other programs use themselves (Ctrl or Ctrl+Shift with a letter, a digit, Tab, Space or an "
      "editing key)";
  const std::string desktop =
      "it is one of the desktop's own shortcuts (switching, closing or locking windows, the consoles)";
  const std::string function = "a function key alone is used by other programs; add Ctrl, Alt or Super";
  const std::pair<const char*, const std::string*> cases[] = {
      {"Shift+H", &typing},
      {"shift+w", &typing},
      {"Shift+1", &typing},
      {"Shift+Space", &typing},
      {"Shift+Tab", &typing},
      {"Shift+Delete", &typing},
      {"Ctrl+C", &programs},
      {"ctrl+v", &programs},
      {"Ctrl+Shift+Z", &programs},
      {"Ctrl+S", &programs},
      {"Ctrl+W", &programs},
      {"Ctrl+Q", &programs},
      {"Ctrl+T", &programs},
      {"Ctrl+F", &programs},
      {"Ctrl+9", &programs},
      {"Ctrl+Tab", &programs},
      {"Ctrl+Shift+Tab", &programs},
      {"Ctrl+Space", &programs},
      {"Ctrl+Backspace", &programs},
      {"Ctrl+Shift+Left", &programs},
      {"Alt+Tab", &desktop},
      {"Alt+Shift+Tab", &desktop},
      {"Alt+F4", &desktop},
      {"Alt+Space", &desktop},
      {"Super+L", &desktop},
      {"Ctrl+Alt+Delete", &desktop},
      {"Ctrl+Alt+Backspace", &desktop},
      {"Ctrl+Alt+F1", &desktop},
      {"Ctrl+Alt+F12", &desktop},
      {"F1", &function},
      {"F5", &function},
      {"f10", &function},
      {"F11", &function},
  };
  for (const auto& [text, reason] : cases) {
    auto a = parse_accelerator(text);
    ASSERT_FALSE(a.ok()) << text;
    // The full message is compared, so the text must be quoted as typed, "ctrl+v" and not
    // "Ctrl+V".
    EXPECT_EQ(a.error(), "invalid shortcut `" + std::string(text) + "`: " + *reason) << text;
  }
}

// The page explains a refusal before it asks; its list and this table must
// say the same of every combination the recorder can make.
TEST(Accelerator, TheReservedCombinationsAreThePagesList) {
  // The path comes in as a macro from the build, so the test reads the real list and not a copy
  // that could drift from it.
  std::ifstream in(TRELVIK_RESERVED_SHORTCUTS);
  ASSERT_TRUE(in) << TRELVIK_RESERVED_SHORTCUTS;
  std::stringstream text;
  text << in.rdbuf();
  const nlohmann::json list = nlohmann::json::parse(text.str());
  // Each rule is spread out into one entry for every pairing of its modifiers and keys, which
  // makes the list searchable by the same text the loops below build.
  std::map<std::string, std::string> page;  // canonical text → reason
  for (const auto& rule : list.at("rules"))
    for (const auto& mods : rule.at("modifiers"))
      for (const auto& key : rule.at("keys")) {
        // A modifier entry may be empty, for a key that is refused bare. It then adds no "+": an
        // empty entry with F5 gives "F5", while "Ctrl+Shift" with Z gives "Ctrl+Shift+Z".
        std::string m = mods.get<std::string>();
        page[(m.empty() ? "" : m + "+") + key.get<std::string>()] = rule.at("reason").get<std::string>();
      }
  // The list holds short reason names and the host whole sentences, so each name maps to a piece
  // of the sentence to look for. A reason name missing here makes at() throw, which fails the
  // test; a new reason needs a row.
  const std::map<std::string, std::string> host_reason = {
      {"programs", "it is a shortcut other programs use themselves"},
      {"desktop", "it is one of the desktop's own shortcuts"},
      {"functionKey", "a function key alone is used by other programs"},
  };
  // 26 letters, 10 digits, 24 function keys and 14 named keys make 74 keys, so with 16 modifier
  // sets the loops try 1,184 combinations.
  std::vector<std::string> keys;
  for (char c = 'A'; c <= 'Z'; ++c) keys.emplace_back(1, c);
  for (char c = '0'; c <= '9'; ++c) keys.emplace_back(1, c);
  for (int f = 1; f <= 24; ++f) keys.push_back("F" + std::to_string(f));
  for (const char* k : {"Space", "Enter", "Backspace", "Tab", "Home", "End", "PageUp", "PageDown", "Insert", "Delete",
                        "Up", "Down", "Left", "Right"})
    keys.emplace_back(k);
  // The order matters twice. It must be the canonical order, or the lookup in the page's map
  // misses, and it must follow the bits of the modifier constants, because the mask is compared
  // with kShift below.
  const char* names[] = {"Ctrl", "Alt", "Shift", "Super"};
  std::size_t reserved = 0;
  // Each mask from 0 to 15 is one set of modifiers: 5 has bits 0 and 2, which gives "Ctrl+Shift+".
  for (unsigned m = 0; m < 16; ++m) {
    std::string mods;
    for (unsigned b = 0; b < 4; ++b)
      if (m & (1u << b)) mods += std::string(names[b]) + "+";
    for (const std::string& key : keys) {
      const std::string combo = mods + key;
      auto a = parse_accelerator(combo);
      auto listed = page.find(combo);
      if (listed == page.end()) {
        // Outside the list only the rules of typing refuse: a bare key, Shift alone.
        bool typing = m == 0 || (m == kShift && !key.starts_with('F')) || (m == kShift && key.size() == 1);
        // The letter F starts with 'F' just as F5 does, so the length tells them apart: Shift+F is
        // refused as typing, Shift+F5 is accepted. Bare function keys would count as typing here,
        // but their refusal has to pass through the list to give its own reason.
        EXPECT_EQ(a.ok(), !typing) << combo << (a ? "" : ": " + a.error());
        continue;
      }
      ++reserved;
      ASSERT_FALSE(a.ok()) << combo << " is on the page's list (" << listed->second << ")";
      EXPECT_NE(a.error().find(host_reason.at(listed->second)), std::string::npos) << combo << ": " << a.error();
    }
  }
  // The combinations tried are all different, so the count reaches the size of the map only if
  // every entry was met. An entry with its modifiers in another order, or with an unknown key
  // name, leaves the count short.
  EXPECT_EQ(reserved, page.size()) << "the page's list names a combination the recorder cannot make";
}

// Function keys run from F1 to F24 and are written without a leading zero, so F0, F25 and F05 all
// fail. Each text has a valid modifier, which leaves the key as the only thing to refuse.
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
  // Canonical texts, since grab() looks them up by a.text().
  std::set<std::string> taken;
  // A multiset, so that grabbing one shortcut twice shows as a count of 2 where a plain set would
  // hide it.
  std::multiset<std::string> held;
  // Every attempt in order, including grabs that fail.
  std::vector<std::string> log;
  // The attempt is logged before the check for another holder, so an empty log proves that grab
  // was not even called. The error carries the spelling the caller passed in, not the canonical
  // one.
  shell::Status grab(const Accelerator& a, std::string_view text) override {
    log.push_back("grab " + a.text());
    if (taken.count(a.text())) return shell::err("`" + std::string(text) + "` is already taken by another program");
    held.insert(a.text());
    return shell::ok_status();
  }
  // Erasing by iterator drops a single grab; erasing by value would drop all equal ones and cover
  // up a double grab. Releasing something not held changes nothing but the log.
  void ungrab(const Accelerator& a) override {
    log.push_back("ungrab " + a.text());
    auto it = held.find(a.text());
    if (it != held.end()) held.erase(it);
  }
};

// A window's label and the id of the handler in its page; the registry sends events there and
// releases by the label.
const Channel kMain{"main", 4};

// The first call's Ctrl+Alt+S is there to show how far the undo goes. In the second call J is
// grabbed, K fails, and J is let go again, while S from the earlier call must stay held.
TEST(ShortcutRegistry, ATakenCombinationFailsTheWholeCallAndReleasesWhatItTook) {
  FakeGrabber g;
  g.taken = {"Ctrl+Alt+K"};
  ShortcutRegistry r(g);
  ASSERT_TRUE(r.register_all({"Ctrl+Alt+S"}, kMain).ok());
  auto s = r.register_all({"Ctrl+Alt+J", "Ctrl+Alt+K"}, kMain);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error(), "`Ctrl+Alt+K` is already taken by another program");
  EXPECT_EQ(g.held, (std::multiset<std::string>{"Ctrl+Alt+S"}));
  // is_registered gives a result that can also be an error, hence the star to reach the answer
  // itself.
  EXPECT_FALSE(*r.is_registered("Ctrl+Alt+J"));
  EXPECT_TRUE(*r.is_registered("Ctrl+Alt+S"));
}

// Both lists begin with a good text, so a registry that grabbed as it parsed would leave a trace
// in the log. The second list is bad only because its two spellings have the same canonical form.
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
  // The error names the later spelling, as typed.
  EXPECT_EQ(r.register_all({"Ctrl+Alt+S", "alt+ctrl+s"}, kMain).error(), "the shortcut `alt+ctrl+s` is given twice");
}

// This is what a page reload looks like: the same window label with a new handler id. The grab has
// to survive, and only the channel and the spelling are replaced, so events reach the new page.
TEST(ShortcutRegistry, RegisteringAHeldShortcutAgainMovesItToTheNewChannel) {
  FakeGrabber g;
  ShortcutRegistry r(g);
  ASSERT_TRUE(r.register_all({"Ctrl+Alt+S"}, kMain).ok());
  const Channel reloaded{"main", 1};
  ASSERT_TRUE(r.register_all({"ctrl+alt+s"}, reloaded).ok());
  EXPECT_EQ(g.held.count("Ctrl+Alt+S"), 1u) << "grabbed once, not twice";
  // Presses are looked up by canonical text, while the event carries the page's own spelling, so
  // the page can match it with what it registered.
  auto e = r.pressed("Ctrl+Alt+S");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->channel, reloaded);
  EXPECT_EQ(e->shortcut, "ctrl+alt+s");  // the text as the page gave it last
}

TEST(ShortcutRegistry, UnregisterReleasesByAnySpellingAndSkipsUnknownOnes) {
  FakeGrabber g;
  ShortcutRegistry r(g);
  ASSERT_TRUE(r.register_all({"Ctrl+Alt+S", "Super+F1"}, kMain).ok());
  // The good text comes first, so releasing while parsing would already have dropped Ctrl+Alt+S by
  // the time the malformed one fails.
  EXPECT_FALSE(r.unregister({"alt+ctrl+s", "Ctrl+"}).ok());
  EXPECT_EQ(r.size(), 2u) << "a malformed text fails the call before anything is released";
  // Ctrl+Alt+X is well formed but was not registered. That is no error, and the other text in the
  // list is still released.
  ASSERT_TRUE(r.unregister({"alt+ctrl+s", "Ctrl+Alt+X"}).ok());
  EXPECT_EQ(g.held, (std::multiset<std::string>{"Super+F1"}));
  r.unregister_all();
  EXPECT_TRUE(g.held.empty());
  EXPECT_EQ(r.size(), 0u);
  // A malformed text is an error here, not a plain "no".
  EXPECT_FALSE(r.is_registered("Ctrl+").ok());
}

TEST(ShortcutRegistry, ANewDocumentReleasesOnlyWhatItsWindowRegistered) {
  FakeGrabber g;
  ShortcutRegistry r(g);
  ASSERT_TRUE(r.register_all({"Ctrl+Alt+S", "Super+F1"}, kMain).ok());
  // The handler id is 4 here as in kMain, so only the window label can tell the two apart when
  // main's shortcuts are released.
  ASSERT_TRUE(r.register_all({"Ctrl+Alt+W"}, Channel{"widget", 4}).ok());
  r.unregister_window("main");
  EXPECT_EQ(g.held, (std::multiset<std::string>{"Ctrl+Alt+W"}));
  EXPECT_FALSE(r.pressed("Ctrl+Alt+S")) << "the old page's handler id means nothing in the new one";
  EXPECT_TRUE(r.pressed("Ctrl+Alt+W"));
  r.unregister_window("toast");  // none of its own: nothing changes
  EXPECT_EQ(r.size(), 1u);
}

// The registry remembers whether each shortcut is down and reports only changes. The nine calls
// below give four events: the early release, the two repeated presses, the second release and the
// unknown shortcut give none.
TEST(ShortcutRegistry, EachPressAndReleaseGivesOneEventRepeatsGiveNone) {
  FakeGrabber g;
  ShortcutRegistry r(g);
  ASSERT_TRUE(r.register_all({"Ctrl+Alt+S"}, kMain).ok());
  std::vector<std::string> states;
  // Calls that give no event add nothing, so the list at the end holds just the changes, in order.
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
