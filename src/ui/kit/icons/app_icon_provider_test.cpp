#include "ui/kit/icons/app_icon_provider.h"

#include <gtest/gtest.h>

namespace kelvra::kit {
namespace {

using platform::AppEntry;

// Counts the registry questions: one lookup may ask several.
class CountingRegistry final : public platform::AppRegistry {
 public:
  explicit CountingRegistry(std::vector<AppEntry> entries) : m_fake(std::move(entries)) {}
  std::optional<AppEntry> entry(const std::string& id) const override {
    asked.push_back(id);
    return m_fake.entry(id);
  }
  bool isKnownApplicationId(const std::string& text) const override { return m_fake.isKnownApplicationId(text); }
  std::vector<AppEntry> allEntries() const override { return m_fake.allEntries(); }
  mutable std::vector<std::string> asked;

 private:
  platform::FakeAppRegistry m_fake;
};

struct ProviderWorld {
  std::shared_ptr<CountingRegistry> registry;
  std::vector<QString> loadedIcons;
  std::unique_ptr<AppIconProvider> provider;

  ProviderWorld() {
    registry = std::make_shared<CountingRegistry>(std::vector<AppEntry>{
        {"org.gnome.Nautilus", "Files", "org.gnome.Nautilus", {}, "", "nautilus"},
        {"com.slack.Slack", "Slack", "com.slack.Slack", {}, "", "slack"},
        {"firefox-esr", "Firefox ESR", "", {}, "", "firefox-esr"},
        {"org.example.NoIcon", "", "missing-icon", {}, "", "x"},
    });
    provider = std::make_unique<AppIconProvider>(registry, [this](const QString& name, int size) {
      loadedIcons.push_back(name);
      if (name == QLatin1String("missing-icon")) return QImage();
      QImage image(size, size, QImage::Format_ARGB32);
      image.fill(Qt::red);
      return image;
    });
  }
};

TEST(AppIconProviderTest, PrefetchStopsAtTheLimitAndSkipsRepeats) {
  ProviderWorld world;
  world.provider->prefetch({QStringLiteral("Slack"), QStringLiteral("Slack"), QStringLiteral("com.slack.Slack")}, 1,
                           16);
  EXPECT_TRUE(world.provider->hasIcon(QStringLiteral("Slack")));
  EXPECT_FALSE(world.provider->cachedName(QStringLiteral("com.slack.Slack")).has_value());
  EXPECT_EQ(world.provider->displayName(QStringLiteral("Slack")), QStringLiteral("Slack"));

  world.registry->asked.clear();
  world.provider->prefetch({QStringLiteral("org.gnome.Nautilus")}, 0, 16);
  EXPECT_TRUE(world.registry->asked.empty());
}

TEST(AppIconProviderTest, SkipsNamesThatAreNotApplications) {
  ProviderWorld world;
  world.provider->prefetch({QStringLiteral("Other"), QStringLiteral("Unknown"), QStringLiteral("My Tool")}, 10, 16);
  EXPECT_TRUE(world.registry->asked.empty());
  EXPECT_FALSE(world.provider->cachedName(QStringLiteral("My Tool")).has_value());
}

TEST(AppIconProviderTest, FoundAppsGetTheirNameAndIconMissingOnesTheirShortName) {
  ProviderWorld world;
  world.provider->prefetch({QStringLiteral("org.gnome.Nautilus"), QStringLiteral("com.example.gone"),
                            QStringLiteral("org.example.NoIcon"), QStringLiteral("Finder")},
                           10, 18);
  EXPECT_EQ(world.provider->displayName(QStringLiteral("org.gnome.Nautilus")), QStringLiteral("Files"));
  EXPECT_EQ(world.provider->icon(QStringLiteral("org.gnome.Nautilus")).width(), 18);
  EXPECT_EQ(world.provider->displayName(QStringLiteral("com.example.gone")), QStringLiteral("gone"));
  EXPECT_TRUE(world.provider->isKnownMissing(QStringLiteral("com.example.gone")));
  // An entry without a Name or a loadable icon: short name, remembered as missing.
  EXPECT_EQ(world.provider->displayName(QStringLiteral("org.example.NoIcon")), QStringLiteral("NoIcon"));
  EXPECT_TRUE(world.provider->isKnownMissing(QStringLiteral("org.example.NoIcon")));
  // A well-known plain name resolves through its desktop-file ID.
  EXPECT_EQ(world.provider->displayName(QStringLiteral("Finder")), QStringLiteral("Files"));
  EXPECT_TRUE(world.provider->hasIcon(QStringLiteral("Finder")));

  // Done strings are never looked up again.
  world.registry->asked.clear();
  world.loadedIcons.clear();
  world.provider->prefetch({QStringLiteral("org.gnome.Nautilus"), QStringLiteral("com.example.gone")}, 10, 18);
  EXPECT_TRUE(world.registry->asked.empty());
  EXPECT_TRUE(world.loadedIcons.empty());
}

TEST(AppIconProviderTest, NamesOnlyPrefetchLoadsNoIconAndShortNamesIgnoreTheMode) {
  ProviderWorld world;
  world.provider->setNameDisplayMode(QStringLiteral("full"));
  world.provider->prefetchNames({QStringLiteral("org.gnome.Nautilus"), QStringLiteral("com.example.gone"),
                                 QStringLiteral("Other"), QStringLiteral("My Tool"), QStringLiteral("github.com")});
  EXPECT_TRUE(world.loadedIcons.empty());
  // A website's session reads as its domain, not as "com".
  EXPECT_EQ(world.provider->shortDisplayName(QStringLiteral("github.com")), QStringLiteral("github.com"));
  EXPECT_EQ(world.provider->shortDisplayName(QStringLiteral("org.gnome.Nautilus")), QStringLiteral("Files"));
  EXPECT_EQ(world.provider->shortDisplayName(QStringLiteral("com.example.gone")), QStringLiteral("gone"));
  EXPECT_EQ(world.provider->shortDisplayName(QStringLiteral("My Tool")), QStringLiteral("My Tool"));
  EXPECT_EQ(world.provider->shownName(QStringLiteral("org.gnome.Nautilus")), QStringLiteral("org.gnome.Nautilus"));
  // The icon still comes with the next full prefetch.
  world.provider->prefetch({QStringLiteral("org.gnome.Nautilus")}, 1, 20);
  EXPECT_TRUE(world.provider->hasIcon(QStringLiteral("org.gnome.Nautilus")));
}

TEST(AppIconProviderTest, CandidatesAndShortNames) {
  ProviderWorld world;
  const AppIconProvider& provider = *world.provider;
  EXPECT_EQ(AppIconProvider::shortName(QStringLiteral("org.gnome.TextEditor")), QStringLiteral("TextEditor"));
  EXPECT_EQ(AppIconProvider::shortName(QStringLiteral("...")), QStringLiteral("..."));
  EXPECT_EQ(AppIconProvider::shortName(QStringLiteral("Slack")), QStringLiteral("Slack"));
  EXPECT_EQ(provider.applicationIdCandidates(QStringLiteral("com.slack.Slack")),
            QStringList{QStringLiteral("com.slack.Slack")});
  EXPECT_EQ(provider.applicationIdCandidates(QStringLiteral("Slack")), QStringList{QStringLiteral("com.slack.Slack")});
  EXPECT_EQ(provider.applicationNameCandidates(QStringLiteral("YouTube")), QStringList{QStringLiteral("YouTube")});
  EXPECT_TRUE(provider.applicationNameCandidates(QStringLiteral("org.gnome.Nautilus")).isEmpty());
  // A desktop-file ID without a dot is still an ID when the registry knows it.
  EXPECT_TRUE(provider.isApplicationId(QStringLiteral("firefox-esr")));
  EXPECT_FALSE(provider.isApplicationId(QStringLiteral("My Tool")));
  EXPECT_EQ(provider.applicationIdCandidates(QStringLiteral("firefox-esr")), QStringList{QStringLiteral("firefox-esr")});
}

TEST(AppIconProviderTest, DesktopIdsWithoutADotAndPlainNames) {
  ProviderWorld world;
  world.provider->prefetch({QStringLiteral("firefox-esr"), QStringLiteral("Firefox ESR")}, 5, 16);
  EXPECT_EQ(world.provider->displayName(QStringLiteral("firefox-esr")), QStringLiteral("Firefox ESR"));
  // An entry without an Icon has no icon to show.
  EXPECT_TRUE(world.provider->isKnownMissing(QStringLiteral("firefox-esr")));
  // "Firefox ESR" is not a key of the tables, so it is skipped; a table name is
  // answered by an entry whose Name matches.
  EXPECT_FALSE(world.provider->cachedName(QStringLiteral("Firefox ESR")).has_value());
  const auto found = world.provider->findApplication(QStringLiteral("Slack"));
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->id, "com.slack.Slack");
}

TEST(AppIconProviderTest, ShownNamesFollowTheRegistryTheCacheAndTheMode) {
  ProviderWorld world;
  auto& provider = *world.provider;
  // Desktop-file IDs without a "." are applications too; plain names stay.
  EXPECT_EQ(provider.shownName(QStringLiteral("firefox-esr")), QStringLiteral("firefox-esr"));
  EXPECT_EQ(provider.shownName(QStringLiteral("org.example.Unknown")), QStringLiteral("Unknown"));
  EXPECT_EQ(provider.shownName(QStringLiteral("Slack")), QStringLiteral("Slack"));
  EXPECT_EQ(provider.shownName(QStringLiteral("Other")), QStringLiteral("Other"));

  const int before = provider.revision();
  provider.prefetch({QStringLiteral("firefox-esr"), QStringLiteral("org.gnome.Nautilus")}, 10, 16);
  EXPECT_GT(provider.revision(), before);
  EXPECT_EQ(provider.shownName(QStringLiteral("firefox-esr")), QStringLiteral("Firefox ESR"));
  EXPECT_EQ(provider.shownName(QStringLiteral("org.gnome.Nautilus")), QStringLiteral("Files"));

  const int cached = provider.revision();
  provider.setNameDisplayMode(QStringLiteral("full"));
  EXPECT_GT(provider.revision(), cached);
  EXPECT_EQ(provider.shownName(QStringLiteral("firefox-esr")), QStringLiteral("firefox-esr"));
  EXPECT_EQ(provider.nameDisplayMode(), QStringLiteral("full"));
  // Anything but exactly "full" is the short mode.
  provider.setNameDisplayMode(QStringLiteral("FULL"));
  EXPECT_EQ(provider.nameDisplayMode(), QStringLiteral("short"));
}

}  // namespace
}  // namespace kelvra::kit
