#include "web_history/url_rules.h"

#include <gtest/gtest.h>

#include "web_history/browser_source.h"
#include "web_history/browsing_history_error.h"
#include "web_history/browsing_history_models.h"

namespace kelvra::web_history {
namespace {

TEST(UrlRulesTest, SanitizedURLDropsIgnoredSchemesInAnyCase) {
  for (const char* url : {"about:blank", "ABOUT:config", "Moz-Extension://abc/page.html", "place:sort=8",
                          "javascript:void(0)", "data:text/plain,hi", "chrome://settings", "file:///etc/passwd",
                          "view-source:https://a.b", "blob:https://x/1", "edge://flags", "brave://rewards",
                          "arc://x", "resource://gre/", "filesystem:https://a/b", "chrome-extension://id/p"}) {
    EXPECT_FALSE(sanitizedURL(std::string(url))) << url;
  }
  EXPECT_FALSE(sanitizedURL(std::nullopt));
  EXPECT_FALSE(sanitizedURL(std::string()));
  // A scheme name without its colon is an ordinary text.
  EXPECT_EQ(sanitizedURL(std::string("https://about.com/")), "https://about.com/");
  EXPECT_EQ(sanitizedURL(std::string("HTTPS://Example.com/Path")), "HTTPS://Example.com/Path");
}

TEST(UrlRulesTest, SanitizedURLCutsTo2048Characters) {
  const std::string longUrl = "https://example.com/" + std::string(3000, 'a');
  const auto cut = sanitizedURL(longUrl);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->size(), 2048u);
  EXPECT_EQ(*cut, longUrl.substr(0, 2048));
  // Multi-byte characters are counted, not bytes, and never split.
  std::string accents = "https://e.com/";
  for (int i = 0; i < 2100; ++i) accents += "\xC3\xA9";
  const auto cutAccents = sanitizedURL(accents);
  ASSERT_TRUE(cutAccents);
  EXPECT_EQ(cutAccents->size(), 14u + (2048u - 14u) * 2u);
}

TEST(UrlRulesTest, DomainRules) {
  struct Case { const char* url; const char* domain; };
  const Case cases[] = {
      {"https://www.example.com/a", "example.com"},
      {"https://WWW.Example.com/a", "WWW.Example.com"},  // "www." is dropped only in lower case
      {"https://user:pw@www.host.org:8443/p?q=1#f", "host.org"},
      {"http://sub.example.com", "sub.example.com"},
      {"https://[::1]:8080/x", "[::1]"},
      {"https://exa mple.com/path", "exa mple.com"},  // unparsable: text after :// up to / : ?
      {"weird://host name:99/x", "host name"},
      {"no scheme at all", "no scheme at all"},
      {"javascript:void(0)", "javascript:void(0)"},
  };
  for (const auto& c : cases) EXPECT_EQ(domainFromURL(c.url), c.domain) << c.url;
  const std::string longText(300, 'x');
  EXPECT_EQ(domainFromURL(longText + " y").size(), 256u);
}

TEST(UrlRulesTest, CountedVisitURLKeepsWebPagesWithADomainOnly) {
  struct Case { std::optional<std::string> url; const char* domain; };  // nullptr: counts nowhere
  const Case cases[] = {
      {"https://www.example.com/a?q=1", "example.com"},
      {"http://example.org", "example.org"},
      {"HTTPS://Docs.Example.com/x", "Docs.Example.com"},
      {"http://localhost:3000/app", "localhost"},
      {"https://[::1]:8443/", "[::1]"},
      {"file:///home/me/notes.html", nullptr},
      {"FILE:///tmp/report.pdf", nullptr},
      {"file://nas/share/a.html", nullptr},  // a host does not make a file a web page
      {"about:blank", nullptr},
      {"chrome://settings/", nullptr},
      {"chrome-extension://abcdef/popup.html", nullptr},
      {"data:text/html,<p>hi</p>", nullptr},
      {"http:///no-host", nullptr},
      {"https://:8080/", nullptr},
      {"https://", nullptr},
      {std::string(), nullptr},
      {std::nullopt, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url.value_or("(null)"));
    const auto counted = countedVisitURL(c.url);
    if (!c.domain) {
      EXPECT_FALSE(counted);
      continue;
    }
    ASSERT_TRUE(counted);
    EXPECT_EQ(counted->url, *c.url);
    EXPECT_EQ(counted->domain, c.domain);
  }
  // The kept URL is the sanitized one; its domain is that URL's.
  const auto counted = countedVisitURL("https://example.com/" + std::string(3000, 'a'));
  ASSERT_TRUE(counted);
  EXPECT_EQ(counted->url.size(), 2048u);
  EXPECT_EQ(counted->domain, "example.com");
}

TEST(UrlRulesTest, PathRules) {
  struct Case { const char* url; const char* path; };
  const Case cases[] = {
      {"https://example.com", "/"},
      {"https://example.com/", "/"},
      {"https://example.com///", "/"},
      {"https://example.com/docs/", "/docs/"},
      {"https://example.com/a/b?x=1#top", "/a/b"},
      {"https://exa mple.com/a", "/"},  // does not parse
  };
  for (const auto& c : cases) EXPECT_EQ(pathFromURL(c.url), c.path) << c.url;
}

TEST(UrlRulesTest, PathWithQueryDecodesAndDropsFragments) {
  EXPECT_EQ(pathWithQuery("https://a.com/x%20y?q=%41#frag"), "/x y?q=A");
  EXPECT_EQ(pathWithQuery("https://a.com/x?q=1#one"), pathWithQuery("https://a.com/x?q=1#two"));
  EXPECT_EQ(pathWithQuery("https://a.com"), "/");
  EXPECT_EQ(pathWithQuery("https://a.com/p?"), "/p");
  EXPECT_EQ(pathWithQuery("not a url"), "/");
}

TEST(BrowserSourceTest, RawValuesAreExactAndCaseSensitive) {
  EXPECT_EQ(browserSourceFromRawValue("Safari"), BrowserSource::safari);
  EXPECT_FALSE(browserSourceFromRawValue("safari"));
  EXPECT_EQ(browserSourceFromRawValue("All"), BrowserSource::all);
  EXPECT_EQ(rawValue(BrowserSource::edge), "Edge");
  EXPECT_EQ(caseName(BrowserSource::brave), "brave");
}

TEST(BrowsingHistoryModelsTest, PageSummaryAndDomainMerge) {
  PageVisit a{"a", "u", "/p", "Older", timePointFromSeconds(100), 12.5, BrowserSource::chrome};
  PageVisit b{"b", "u", "/p", "Newer", timePointFromSeconds(200), std::nullopt, BrowserSource::chrome};
  auto page = makePageSummary("/p", {a, b});
  EXPECT_EQ(page.title, "Newer");
  EXPECT_EQ(page.visitCount, 2);
  EXPECT_EQ(page.totalDurationSeconds, 12.5);
  EXPECT_EQ(page.lastVisitTime, timePointFromSeconds(200));
  EXPECT_EQ(page.visits.front().id, "b");
  a.durationSeconds = 0;
  EXPECT_FALSE(makePageSummary("/p", {a, b}).totalDurationSeconds);

  DomainSummary running{"x", 4, 20.0, timePointFromSeconds(10)};
  mergeDomainSummary(running, {"x", 3, std::nullopt, timePointFromSeconds(11)});
  EXPECT_EQ(running.visitCount, 7);
  EXPECT_EQ(running.totalDurationSeconds, 20.0);
  EXPECT_EQ(running.lastVisitTime, timePointFromSeconds(11));
  DomainSummary none{"y", 1, std::nullopt, timePointFromSeconds(10)};
  mergeDomainSummary(none, {"y", 1, std::nullopt, timePointFromSeconds(5)});
  EXPECT_FALSE(none.totalDurationSeconds);
  EXPECT_EQ(none.lastVisitTime, timePointFromSeconds(10));
}

TEST(BrowsingHistoryModelsTest, DayKeysUuidsAndNumberTexts) {
  EXPECT_EQ(localDayKey(timePointFromSeconds(1709251200 + 86399)), "2024-03-01");
  EXPECT_EQ(parseLocalDayKey("2024-03-01"), timePointFromSeconds(1709251200));
  EXPECT_FALSE(parseLocalDayKey("2024-02-31"));
  EXPECT_FALSE(parseLocalDayKey("garbage"));
  EXPECT_NE(makeUuid(), makeUuid());
  EXPECT_EQ(makeUuid().size(), 36u);
  EXPECT_EQ(shortestDoubleText(718000000.5), "718000000.5");
  EXPECT_EQ(shortestDoubleText(730947600.0), "730947600.0");
  EXPECT_EQ(shortestDoubleText(0.1), "0.1");
}

TEST(BrowsingHistoryErrorTest, Texts) {
  EXPECT_STREQ(BrowsingHistoryError::databaseNotFound("Chrome").what(), "Chrome history database not found.");
  EXPECT_STREQ(BrowsingHistoryError::sqlite("Firefox", "no such table: moz_places").what(),
               "SQLite error (Firefox): no such table: moz_places");
  const auto denied = BrowsingHistoryError::permissionDenied("/home/u/.config/google-chrome/Default/History");
  EXPECT_EQ(denied.kind(), BrowsingHistoryError::Kind::permissionDenied);
  EXPECT_EQ(std::string(denied.what()).rfind("Permission denied reading /home/u/.config/google-chrome/Default/History.", 0), 0u);
}

}  // namespace
}  // namespace kelvra::web_history
