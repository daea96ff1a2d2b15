#include "components/global_shortcut/x11_grabber.hpp"

#include <X11/Xlib.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>
// Xlib's `Status` macro would rename the shell's result type below.
#undef Status

namespace global_shortcut {

namespace {

// NumLock is Mod2 on every common keymap; CapsLock is Lock. A grab is made
// for each combination of the two so the shortcut works with either on.
constexpr unsigned kNumLock = Mod2Mask;
constexpr unsigned kLockVariants[] = {0, LockMask, kNumLock, LockMask | kNumLock};
constexpr unsigned kIgnoredState = LockMask | kNumLock;
constexpr unsigned kModifierState = ShiftMask | ControlMask | Mod1Mask | Mod3Mask | Mod4Mask | Mod5Mask;

unsigned super_mask(GdkKeymap* keymap) {
  GdkModifierType m = GDK_SUPER_MASK;
  gdk_keymap_map_virtual_modifiers(keymap, &m);
  unsigned real = static_cast<unsigned>(m) & (Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask);
  real &= ~kNumLock;
  return real ? real : Mod4Mask;
}

unsigned x_modifiers(const Accelerator& a, GdkKeymap* keymap) {
  unsigned m = 0;
  if (a.modifiers & kCtrl) m |= ControlMask;
  if (a.modifiers & kAlt) m |= Mod1Mask;
  if (a.modifiers & kShift) m |= ShiftMask;
  if (a.modifiers & kSuper) m |= super_mask(keymap);
  return m;
}

// The key's code on this keyboard, preferring the unshifted first-group
// position so the grab does not depend on the active layout.
int keycode_for(GdkKeymap* keymap, unsigned keysym) {
  GdkKeymapKey* keys = nullptr;
  gint n = 0;
  if (!gdk_keymap_get_entries_for_keyval(keymap, keysym, &keys, &n) || n == 0) return 0;
  int best = keys[0].keycode;
  for (gint i = 0; i < n; ++i) {
    if (keys[i].group == 0 && keys[i].level == 0) {
      best = keys[i].keycode;
      break;
    }
  }
  g_free(keys);
  return best;
}

GdkFilterReturn root_filter(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  auto* e = static_cast<XEvent*>(xevent);
  if (e->type != KeyPress && e->type != KeyRelease) return GDK_FILTER_CONTINUE;
  bool taken = static_cast<X11KeyGrabber*>(data)->on_x_key(static_cast<int>(e->xkey.keycode), e->xkey.state,
                                                           e->type == KeyPress);
  return taken ? GDK_FILTER_REMOVE : GDK_FILTER_CONTINUE;
}

void ungrab_variants(GdkDisplay* display, int keycode, unsigned mods) {
  Display* xd = GDK_DISPLAY_XDISPLAY(display);
  ::Window root = GDK_ROOT_WINDOW();
  gdk_x11_display_error_trap_push(display);
  for (unsigned v : kLockVariants) XUngrabKey(xd, keycode, mods | v, root);
  gdk_x11_display_error_trap_pop_ignored(display);
}

}  // namespace

X11KeyGrabber::~X11KeyGrabber() {
  GdkDisplay* display = gdk_display_get_default();
  if (display && GDK_IS_X11_DISPLAY(display))
    for (const Grab& g : grabs_) ungrab_variants(display, g.keycode, g.mods);
  set_filter(false);
}

shell::Status X11KeyGrabber::grab(const Accelerator& a, std::string_view text) {
  const std::string quoted = "`" + std::string(text) + "`";
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display))
    return shell::err("cannot register " + quoted + ": global shortcuts need an X11 display");

  GdkKeymap* keymap = gdk_keymap_get_for_display(display);
  int keycode = keycode_for(keymap, a.keysym);
  if (keycode == 0) return shell::err("cannot register " + quoted + ": the key " + a.key + " is not on this keyboard");
  unsigned mods = x_modifiers(a, keymap);

  Display* xd = GDK_DISPLAY_XDISPLAY(display);
  ::Window root = GDK_ROOT_WINDOW();
  gdk_x11_display_error_trap_push(display);
  for (unsigned v : kLockVariants) XGrabKey(xd, keycode, mods | v, root, False, GrabModeAsync, GrabModeAsync);
  int code = gdk_x11_display_error_trap_pop(display);
  if (code != 0) {
    ungrab_variants(display, keycode, mods);
    if (code == BadAccess) return shell::err(quoted + " is already taken by another program");
    return shell::err("cannot register " + quoted + ": the X server answered error " + std::to_string(code));
  }
  grabs_.push_back(Grab{keycode, mods, a.text()});
  set_filter(true);
  return shell::ok_status();
}

void X11KeyGrabber::ungrab(const Accelerator& a) {
  const std::string canonical = a.text();
  GdkDisplay* display = gdk_display_get_default();
  std::erase_if(grabs_, [&](const Grab& g) {
    if (g.canonical != canonical) return false;
    if (display && GDK_IS_X11_DISPLAY(display)) ungrab_variants(display, g.keycode, g.mods);
    return true;
  });
  std::erase_if(down_, [&](const auto& d) { return d.second == canonical; });
  if (grabs_.empty()) set_filter(false);
}

bool X11KeyGrabber::on_x_key(int keycode, unsigned state, bool press) {
  if (!press) {
    // The modifiers may already be up when the key is released; the
    // release belongs to whichever combination this key's press started.
    auto it = down_.find(keycode);
    if (it == down_.end()) return false;
    std::string canonical = std::move(it->second);
    down_.erase(it);
    on_key_(canonical, false);
    return true;
  }
  unsigned mods = state & kModifierState & ~kIgnoredState;
  for (const Grab& g : grabs_) {
    if (g.keycode == keycode && g.mods == mods) {
      down_[keycode] = g.canonical;
      on_key_(g.canonical, true);
      return true;
    }
  }
  return false;
}

void X11KeyGrabber::set_filter(bool on) {
  if (on == filtering_) return;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return;
  GdkWindow* root = gdk_screen_get_root_window(gdk_display_get_default_screen(display));
  // Grabbed keys are reported to the root window whatever its event mask.
  if (on) {
    gdk_window_add_filter(root, root_filter, this);
  } else {
    gdk_window_remove_filter(root, root_filter, this);
  }
  filtering_ = on;
}

}  // namespace global_shortcut
