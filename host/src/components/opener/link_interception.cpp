// The web view's navigation decisions, turned into url_scope's rules.
#include <cstdio>
#include <memory>
#include <string>

#include <webkit2/webkit2.h>

#include "components/opener/opener_component.hpp"
#include "components/opener/url_scope.hpp"

namespace opener {

namespace {

Navigation facts_of(WebKitNavigationAction* action, bool new_window) {
  Navigation n;
  n.new_window = new_window;
  n.link_clicked = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  n.button = webkit_navigation_action_get_mouse_button(action);
  guint mods = webkit_navigation_action_get_modifiers(action);
  n.ctrl = mods & GDK_CONTROL_MASK;
  n.shift = mods & GDK_SHIFT_MASK;
  n.alt = mods & GDK_MOD1_MASK;
  // The Windows key is Meta to a page; X11 reports it as Super (Mod4).
  n.meta = mods & (GDK_META_MASK | GDK_SUPER_MASK | GDK_MOD4_MASK);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  n.uri = uri ? uri : "";
  return n;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  Navigation n = facts_of(action, type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION);
  switch (decide_navigation(n, static_cast<const std::string*>(data)->c_str())) {
    case NavigationDecision::Allow: return FALSE;
    case NavigationDecision::OpenOutside:
      webkit_policy_decision_ignore(decision);
      // OpenOutside only for an address outgoing_url takes.
      open_in_default_app(outgoing_url(n.uri).value(), [uri = n.uri](shell::Status s) {
        if (!s) std::fprintf(stderr, "could not open %s: %s\n", uri.c_str(), s.error().c_str());
      });
      return TRUE;
    case NavigationDecision::Ignore:
      webkit_policy_decision_ignore(decision);
      // Said, so a view that stayed where it was can be explained.
      std::fprintf(stderr, "trelvik: refused navigation to %.200s\n", n.uri.c_str());
      return TRUE;
  }
  return FALSE;
}

void free_origin(gpointer data, GClosure*) { std::unique_ptr<std::string>(static_cast<std::string*>(data)); }

}  // namespace

void install_link_interception(WebKitWebView* view, std::string app_origin) {
  // The origin text lives as long as the signal connection.
  auto* origin = std::make_unique<std::string>(std::move(app_origin)).release();
  g_signal_connect_data(view, "decide-policy", G_CALLBACK(on_decide_policy), origin, free_origin, GConnectFlags(0));
}

}  // namespace opener
