// Which addresses may be opened outside, and what a web view does with each
// kind of navigation request.
#include <gtest/gtest.h>

#include "components/opener/url_scope.hpp"

using opener::Navigation;
using opener::NavigationDecision;

namespace {

// Calls the address checks and the navigation decision directly, with no window or bus.
// url_allowed says yes or no, outgoing_url hands back the address to open or a refusal, and
// decide_navigation chooses between opening outside, loading in the window and ignoring the
// request. Three of the tests are tables that print the address or the case's name on a mismatch.
// The start of an address has to match exactly, so a leading space or a missing slash refuses it,
// and so does a newline or the byte 0x7f further on.
TEST(UrlScope, OnlyTheFourPatternsPass) {
  const std::pair<const char*, bool> cases[] = {
      {"https://example.com/a?b=c#d", true},
      {"http://localhost:8080", true},
      {"mailto:someone@example.com?subject=Hi", true},
      {"tel:+7 (999) 123-45-67", true},
      {"https://", true},
      {"file:///etc/passwd", false},
      {"ftp://example.com/file", false},
      {"javascript:alert(1)", false},
      {"trelvik://localhost/index.html", false},
      {"data:text/html,<b>x</b>", false},
      {"HTTPS://EXAMPLE.COM", false},  // the patterns are matched as written
      {"https:example.com", false},
      {" https://example.com", false},
      {"mailtox:someone", false},
      {"", false},
      {"https://example.com/\n--new-window", false},
      {"https://example.com/\x7f", false},
  };
  for (const auto& [url, allowed] : cases) EXPECT_EQ(opener::url_allowed(url), allowed) << url;
}

// The refusal quotes the address, so a newline inside it must not reach the text as it is. An
// address that passes and is not a mailto: one comes back unchanged, with its existing %20 neither
// decoded nor escaped twice.
TEST(UrlScope, ARefusalNamesTheAddressAndTheAllowedKinds) {
  auto s = opener::outgoing_url("file:///etc/passwd");
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error(),
            "Not allowed to open url file:///etc/passwd: only mailto:, tel:, http:// and https:// addresses may be "
            "opened");
  auto broken = opener::outgoing_url("https://a\nb");
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.error().find('\n'), std::string::npos) << "the error text stays one line";
  EXPECT_EQ(opener::outgoing_url("tel:112").value(), "tel:112");
  EXPECT_EQ(opener::outgoing_url("https://example.com/?a=b&c=%20").value(), "https://example.com/?a=b&c=%20");
}

// A mail program takes fields beyond the address form's five, some of which
// (attach, attachment, x-attach) make it attach a local file.
TEST(UrlScope, MailAddressesCarryOnlyTheFormFields) {
  // nullptr: refused. Otherwise the address handed on: split at "&" before
  // decoding, as mail programs read it, and each value escaped again.
  const std::pair<const char*, const char*> cases[] = {
      {"mailto:a@b.c?attach=/etc/passwd", nullptr},
      {"mailto:a@b.c?subject=Hi&attachment=file:///home/u/.ssh/id_rsa", nullptr},
      {"mailto:a@b.c?ATTACH=/etc/passwd", nullptr},
      {"mailto:a@b.c?%61ttach=/etc/passwd", nullptr},
      {"mailto:a@b.c?subject=x&%2561ttach=/etc/passwd", nullptr},  // escaped twice
      {"mailto:a@b.c?attach%00=/etc/passwd", nullptr},
      {"mailto:a@b.c?attach%09=/etc/passwd", nullptr},
      {"mailto:a@b.c?x-attach=/etc/passwd", nullptr},
      {"mailto:a@b.c?+attach=/etc/passwd", nullptr},
      {"mailto:a@b.c?attach", nullptr},
      {"mailto:?attachment=/etc/passwd", nullptr},
      {"mailto:a@b.c?attached=1", nullptr},
      {"mailto:a@b.c?in-reply-to=%3Cid%3E", nullptr},
      // Separators inside a value stay inside it, escaped.
      {"mailto:a@b.c?subject=hi%26attach%3D/etc/passwd", "mailto:a@b.c?subject=hi%26attach%3D%2Fetc%2Fpasswd"},
      {"mailto:%3Fattach=/etc/passwd", "mailto:%3Fattach%3D%2Fetc%2Fpasswd"},
      {"mailto:a@b.c?body=x;attach=/etc/passwd", "mailto:a@b.c?body=x%3Battach%3D%2Fetc%2Fpasswd"},
      {"mailto:a@b.c;attach=/etc/passwd", "mailto:a@b.c%3Battach%3D%2Fetc%2Fpasswd"},
      {"mailto:a@b.c?subject=x?attach=/etc/passwd", "mailto:a@b.c?subject=x%3Fattach%3D%2Fetc%2Fpasswd"},
      // Ordinary mails.
      {"mailto:a@b.c?body=Are%20you%20free%3F%20time%3D12%3A30",
       "mailto:a@b.c?body=Are%20you%20free%3F%20time%3D12%3A30"},
      {"mailto:a@b.c?body=Are you free? time=12:30", "mailto:a@b.c?body=Are%20you%20free%3F%20time%3D12%3A30"},
      {"mailto:a@b.c?body=see%20https%3A%2F%2Fx.org%2F%3Fq%3D1%26r%3D2",
       "mailto:a@b.c?body=see%20https%3A%2F%2Fx.org%2F%3Fq%3D1%26r%3D2"},
      {"mailto:a@b.c?to=d@e.f&cc=g@h.i&bcc=j@k.l&subject=attach&body=see%20the%20attachment",
       "mailto:a@b.c?to=d%40e.f&cc=g%40h.i&bcc=j%40k.l&subject=attach&body=see%20the%20attachment"},
      {"mailto:a@b.c?Subject=Q%26A&BODY=1%2B1%3D2", "mailto:a@b.c?subject=Q%26A&body=1%2B1%3D2"},
      {"mailto:a@b.c?subject=Hi;%20there&", "mailto:a@b.c?subject=Hi%3B%20there"},
      {"mailto:a@b.c?subject=%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82&body=",
       "mailto:a@b.c?subject=%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82&body="},
      {"mailto:a@b.c,d@e.f", "mailto:a@b.c,d@e.f"},
      {"mailto:attach@b.c", "mailto:attach@b.c"},
      {"https://example.com/?attach=/etc/passwd", "https://example.com/?attach=/etc/passwd"},
  };
  for (const auto& [url, out] : cases) {
    auto got = opener::outgoing_url(url);
    // Both functions have to agree on every address; otherwise a caller that asks url_allowed
    // first could be told yes and then get a refusal.
    EXPECT_EQ(opener::url_allowed(url), out != nullptr) << url;
    if (out) {
      // A wrongly refused address puts its error text into the comparison, so the failure shows
      // the reason.
      EXPECT_EQ(got.ok() ? got.value() : got.error(), out) << url;
    } else {
      EXPECT_FALSE(got.ok()) << url;
    }
  }
  auto s = opener::outgoing_url("mailto:a@b.c?x-attach=/etc/passwd");
  ASSERT_FALSE(s.ok());
  // The address begins with an allowed scheme, so this refusal names the permitted fields instead
  // of the permitted schemes.
  EXPECT_EQ(s.error(),
            "Not allowed to open url mailto:a@b.c?x-attach=/etc/passwd: a mailto: address may carry only the fields "
            "to, cc, bcc, subject and body");
}

// An address goes outside only when a link click asks for a new window or holds ctrl or shift,
// comes without alt or meta, from button 0 or 1, and names an allowed address. The app's own page
// loads in the window unless a new one is asked for. Every other case in the table is ignored, a
// plain click on an outside address included.
TEST(NavigationDecision, LinkClicksAreTakenOutsideOnlyAsTheRulesSay) {
  // The starting point of the cases: a plain click with the primary button, which on an outside
  // address does nothing.
  auto link = [](const char* uri) {
    Navigation n;
    n.link_clicked = true;
    n.button = 1;
    n.uri = uri;
    return n;
  };
  struct Case {
    const char* what;
    Navigation n;
    NavigationDecision expected;
  };
  // Takes the navigation by value and returns the changed copy, so `blank` stays as it is for the
  // next case. Each case therefore differs from its base in just what its lambda sets.
  auto with = [](Navigation n, auto change) {
    change(n);
    return n;
  };
  // The base for the new-window cases; it opens outside, so a variant that is ignored owes that to
  // its one change.
  const Navigation blank = with(link("https://example.com"), [](Navigation& n) { n.new_window = true; });
  const Case cases[] = {
      {"target _blank", blank, NavigationDecision::OpenOutside},
      {"target _blank by keyboard", with(blank, [](Navigation& n) { n.button = 0; }), NavigationDecision::OpenOutside},
      {"ctrl click", with(link("https://example.com"), [](Navigation& n) { n.ctrl = true; }),
       NavigationDecision::OpenOutside},
      {"shift click on mail", with(link("mailto:a@b.c"), [](Navigation& n) { n.shift = true; }),
       NavigationDecision::OpenOutside},
      {"_blank tel", with(blank, [](Navigation& n) { n.uri = "tel:112"; }), NavigationDecision::OpenOutside},
      {"_blank with alt", with(blank, [](Navigation& n) { n.alt = true; }), NavigationDecision::Ignore},
      {"_blank with meta", with(blank, [](Navigation& n) { n.meta = true; }), NavigationDecision::Ignore},
      {"ctrl+alt click", with(link("https://example.com"), [](Navigation& n) { n.ctrl = n.alt = true; }),
       NavigationDecision::Ignore},
      {"_blank middle button", with(blank, [](Navigation& n) { n.button = 2; }), NavigationDecision::Ignore},
      {"_blank secondary button", with(blank, [](Navigation& n) { n.button = 3; }), NavigationDecision::Ignore},
      {"_blank file address", with(blank, [](Navigation& n) { n.uri = "file:///etc/passwd"; }),
       NavigationDecision::Ignore},
      {"_blank ftp", with(blank, [](Navigation& n) { n.uri = "ftp://example.com"; }), NavigationDecision::Ignore},
      {"window.open from a script", with(blank, [](Navigation& n) { n.link_clicked = false; }),
       NavigationDecision::Ignore},
      {"_blank to the app's own page", with(blank, [](Navigation& n) { n.uri = "trelvik://localhost/index.html"; }),
       NavigationDecision::Ignore},
      {"plain click away from the app", link("https://example.com"), NavigationDecision::Ignore},
      {"script navigation away", with(link("https://example.com"), [](Navigation& n) { n.link_clicked = false; }),
       NavigationDecision::Ignore},
      {"file navigation", with(link("file:///tmp/x.html"), [](Navigation& n) { n.link_clicked = false; }),
       NavigationDecision::Ignore},
      {"the app's own page", link("trelvik://localhost/index.html#widget"), NavigationDecision::Allow},
      {"ctrl click inside the app", with(link("trelvik://localhost/week"), [](Navigation& n) { n.ctrl = true; }),
       NavigationDecision::Allow},
      {"reload", with(link("trelvik://localhost/index.html"), [](Navigation& n) { n.link_clicked = false; }),
       NavigationDecision::Allow},
      {"the app's page without a path", link("trelvik://localhost"), NavigationDecision::Allow},
      // Any other document would leave the window without its page.
      {"script navigation to about:blank", with(link("about:blank"), [](Navigation& n) { n.link_clicked = false; }),
       NavigationDecision::Ignore},
      {"about:srcdoc", link("about:srcdoc"), NavigationDecision::Ignore},
      {"another host of the app's scheme", link("trelvik://elsewhere/index.html"), NavigationDecision::Ignore},
      {"a user before the app's host", link("trelvik://localhost@elsewhere/"), NavigationDecision::Ignore},
      {"a port after the app's host", link("trelvik://localhost:8080/"), NavigationDecision::Ignore},
      {"a longer host", link("trelvik://localhostx/"), NavigationDecision::Ignore},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(opener::decide_navigation(c.n, "trelvik://localhost"), c.expected) << c.what;
  }
}

}  // namespace
