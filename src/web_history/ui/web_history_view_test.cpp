// The screen itself, offscreen: the timeline stays lazy over a huge list, and
// each tab of the demo data renders without a QML warning to PNG files beside
// the screenshots (build/<preset>/screenshots/web-history-view-*.png).
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubator>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>
#include <QThreadPool>

#include "app/global_filter_store.h"
#include "base/preferences.h"
#include "demo/demo_browsing_history_service.h"
#include "platform/desktop/fake/fake_file_revealer.h"
#include "platform/desktop/fake/fake_url_opener.h"
#include "web_history/browsing_history_error.h"
#include "web_history/ui/web_history_ui_test_support.h"
#include "web_history/ui/web_history_view_model.h"

Q_IMPORT_QML_PLUGIN(Kelvra_KitPlugin)
Q_IMPORT_QML_PLUGIN(Kelvra_ScreenPlugin)
Q_IMPORT_QML_PLUGIN(Kelvra_WebHistoryPlugin)

namespace kelvra::web_history {
namespace {

using testing::FakeBrowsingHistoryService;
using testing::waitUntil;

QStringList g_messages;

void collectMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtDebugMsg && type != QtInfoMsg) g_messages.append(message);
}

class WebHistoryViewTest : public ::testing::Test {
 protected:
  WebHistoryViewTest() : calendar(std::string("UTC")) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    clock.set(timePointFromSeconds(1779000000));  // a Sunday afternoon in May 2026
    filters = std::make_unique<GlobalFilterStore>(clock, calendar);
    engine.addImportPath(QStringLiteral("qrc:/"));
    previous = qInstallMessageHandler(collectMessages);
    g_messages.clear();
  }
  ~WebHistoryViewTest() override {
    view.reset();
    qInstallMessageHandler(previous);
  }

  // In one go, as the window builds its first screen, or a slice at a time
  // (an asynchronous incubation), as it builds every later one.
  enum class Build { inOneGo, inSlices };

  void show(std::shared_ptr<BrowsingHistoryServing> service, AppMode mode, Build build = Build::inOneGo) {
    ScreenContext::Dependencies dependencies;
    dependencies.currentEnvironment = [service, mode] {
      ScreenEnvironment environment;
      environment.mode = mode;
      environment.browsingHistoryService = service;
      return environment;
    };
    dependencies.filter = filters.get();
    dependencies.preferences = std::make_shared<InMemoryPreferencesStore>();
    dependencies.urlOpener = opener;
    dependencies.fileRevealer = revealer;
    context = std::make_unique<ScreenContext>(std::move(dependencies));

    window.resize(1100, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QQmlComponent component(&engine);
    component.setData("import Kelvra.WebHistory\nWebHistoryView {}\n",
                      QUrl(QStringLiteral("view.qml")));
    const QVariantMap properties{{QStringLiteral("context"), QVariant::fromValue(context.get())}};
    if (build == Build::inSlices) {
      engine.setIncubationController(window.incubationController());
      QQmlIncubator incubator(QQmlIncubator::Asynchronous);
      incubator.setInitialProperties(properties);
      component.create(incubator);
      ASSERT_TRUE(waitUntil([&] { return !incubator.isLoading(); }));
      view.reset(qobject_cast<QQuickItem*>(incubator.object()));
    } else {
      view.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(properties)));
    }
    ASSERT_TRUE(view) << component.errorString().toStdString();
    view->setParentItem(window.contentItem());
    view->setSize(QSizeF(1100, 800));
    viewModel = view->property("viewModel").value<WebHistoryViewModel*>();
    ASSERT_TRUE(viewModel);
    ASSERT_TRUE(
        waitUntil([&] { return viewModel->hasLoadedOnce() && context->pendingWork() == 0; }));
  }

  // A visual descendant by name (a Repeater's items are not its QObject children).
  static QQuickItem* itemNamed(QQuickItem* root, const QString& name) {
    if (root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems()) {
      if (QQuickItem* found = itemNamed(child, name)) return found;
    }
    return nullptr;
  }

  QQuickItem* list() const {
    return view->findChild<QQuickItem*>(QStringLiteral("webHistoryList"));
  }

  // The row the keyboard is on, its ring shown; null (with a failure) if
  // the keyboard is elsewhere.
  QQuickItem* rowWithTheKeyboard() const {
    auto* row = list()->property("currentItem").value<QQuickItem*>();
    EXPECT_TRUE(row && row->hasActiveFocus()) << "the keyboard is on no row";
    if (!row || !row->hasActiveFocus()) return nullptr;
    const auto* ring = row->findChild<QQuickItem*>(QStringLiteral("lineFocusRing"));
    EXPECT_TRUE(ring && ring->isVisible()) << "no ring on the row with the keyboard";
    return row;
  }

  void type(const std::string& text) {
    for (const char letter : text) QTest::keyClick(&window, letter);
  }

  // Rows built (pooled ones included), or only those on show.
  int created(const char* objectName, bool shownOnly = false) const {
    // Rows let go of are deleted later; the test's pump does not run those deletions.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int count = 0;
    for (QQuickItem* item : list()->property("contentItem").value<QQuickItem*>()->childItems()) {
      if (item->objectName() == QLatin1String(objectName) && (!shownOnly || item->isVisible()))
        ++count;
    }
    return count;
  }

  void save(const QString& name) {
    QTest::qWait(350);  // the content's fade-in
    const QImage image = window.grabWindow();
    ASSERT_FALSE(image.isNull());
    const QString dir = QStringLiteral(KELVRA_SCREENSHOT_OUTPUT_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    EXPECT_TRUE(
        image.save(dir + QStringLiteral("/web-history-view-") + name + QStringLiteral(".png")));
  }

  LocalCalendar calendar;
  ManualClock clock;
  std::unique_ptr<GlobalFilterStore> filters;
  QQmlEngine engine;
  QQuickWindow window;
  std::shared_ptr<platform::FakeFileRevealer> revealer =
      std::make_shared<platform::FakeFileRevealer>();
  std::shared_ptr<platform::FakeUrlOpener> opener = std::make_shared<platform::FakeUrlOpener>();
  std::unique_ptr<ScreenContext> context;
  std::unique_ptr<QQuickItem> view;
  WebHistoryViewModel* viewModel = nullptr;
  QtMessageHandler previous = nullptr;
};

TEST_F(WebHistoryViewTest, TwentyThousandVisitsBuildOnlyTheRowsInView) {
  auto service = std::make_shared<FakeBrowsingHistoryService>();
  service->setComposite([](const FakeBrowsingHistoryService::Call&) {
    BrowsingHistoryComposite composite;
    composite.visits.reserve(20000);
    for (int i = 0; i < 20000; ++i) {
      BrowsingVisit visit;
      visit.id = std::to_string(i);
      visit.url = "https://example.com/page/" + std::to_string(i);
      visit.title = "Page " + std::to_string(i);
      visit.domain = "example.com";
      visit.visitTime = timePointFromSeconds(1779000000 - 60.0 * i);
      visit.browser = BrowserSource::firefox;
      composite.visits.push_back(std::move(visit));
    }
    return composite;
  });
  show(service, AppMode::live);
  ASSERT_EQ(viewModel->visits()->count(), 20000);
  QTest::qWait(50);
  const int atTop = created("visitRow");
  EXPECT_GT(atTop, 0);
  EXPECT_LT(atTop, 40) << "rows built at the top";

  QMetaObject::invokeMethod(list(), "positionViewAtIndex", Q_ARG(int, 10000), Q_ARG(int, 0));
  QTest::qWait(50);
  EXPECT_LT(created("visitRow"), 60) << "rows built in the middle";
  EXPECT_TRUE(g_messages.isEmpty()) << g_messages.join(QLatin1Char('\n')).toStdString();
}

// The browser list arrives while the screen is built a slice at a time (the
// chip of "All" stands in till then): one browser or four, the chips stand
// whole on one line beside the title.
TEST_F(WebHistoryViewTest, TheBrowserChipsStandWholeOnOneLine) {
  using enum BrowserSource;
  for (const std::vector<BrowserSource>& browsers :
       {std::vector{firefox}, std::vector{all, firefox, chromium, brave}}) {
    SCOPED_TRACE(browsers.size());
    view.reset();
    auto service = std::make_shared<FakeBrowsingHistoryService>();
    service->setBrowsers(browsers);
    show(service, AppMode::demo, Build::inSlices);
    const auto* flow = view->findChild<QQuickItem*>(QStringLiteral("browserChips"));
    ASSERT_TRUE(flow);
    // The header's row lays its items out before the next frame.
    EXPECT_TRUE(waitUntil([&] { return flow->width() > 0; }));
    int chips = 0;
    for (const QQuickItem* chip : flow->childItems()) {
      if (!chip->objectName().startsWith(QLatin1String("chip"))) continue;
      ++chips;
      EXPECT_EQ(chip->y(), 0) << chip->objectName().toStdString();
      EXPECT_GE(chip->x(), 0);
      EXPECT_LE(chip->x() + chip->width(), flow->width() + 0.5) << chip->objectName().toStdString();
    }
    EXPECT_EQ(chips, int(browsers.size()));
  }
  EXPECT_TRUE(g_messages.isEmpty()) << g_messages.join(QLatin1Char('\n')).toStdString();
}

// The application's refresh brings a new visit in at the top: the rows the
// user scrolled to stay where they are on screen.
TEST_F(WebHistoryViewTest, ARefreshKeepsTheRowsInViewWhereTheyAre) {
  auto service = std::make_shared<FakeBrowsingHistoryService>();
  std::atomic<int> newest{0};
  service->setComposite([&](const FakeBrowsingHistoryService::Call&) {
    BrowsingHistoryComposite composite;
    for (int i = newest; i >= -200; --i) {
      BrowsingVisit visit;
      visit.id = std::to_string(i);
      visit.url = "https://example.com/page/" + std::to_string(i);
      visit.title = "Page " + std::to_string(i);
      visit.domain = "example.com";
      visit.visitTime = timePointFromSeconds(1778990000 + 30.0 * i);
      visit.browser = BrowserSource::firefox;
      composite.visits.push_back(std::move(visit));
    }
    return composite;
  });
  show(service, AppMode::live);
  QTest::qWait(50);
  QMetaObject::invokeMethod(list(), "positionViewAtIndex", Q_ARG(int, 100), Q_ARG(int, 0));
  QTest::qWait(50);
  const auto placeOf = [&](int index) {
    QQuickItem* row = nullptr;
    QMetaObject::invokeMethod(list(), "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row),
                              Q_ARG(int, index));
    return row ? row->mapToItem(list(), QPointF(0, 0)).y() : -1.0;
  };
  const double before = placeOf(100);
  ASSERT_GE(before, 0);

  newest = 1;
  clock.advanceSeconds(60);
  filters->incrementRefreshToken();
  ASSERT_TRUE(
      waitUntil([&] { return !viewModel->isLoading() && viewModel->visits()->count() == 202; }));
  // The list lays the new row out at its next polish, which a busy machine
  // may not have reached yet; have it done now.
  QMetaObject::invokeMethod(list(), "forceLayout");
  EXPECT_EQ(viewModel->visits()->rows()[101].id, QStringLiteral("-100"));
  EXPECT_EQ(placeOf(101), before) << "the row shown stays in place";
  EXPECT_TRUE(g_messages.isEmpty()) << g_messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(WebHistoryViewTest, EachTabOfTheDemoRendersWithoutWarnings) {
  filters->jumpToCurrentPeriod(QStringLiteral("week"));
  show(std::make_shared<DemoBrowsingHistoryService>(calendar), AppMode::demo);
  EXPECT_EQ(viewModel->browserFilter(), BrowserSource::firefox);
  EXPECT_GT(created("visitRow"), 0);
  save(QStringLiteral("timeline"));

  viewModel->selectTab(WebHistoryViewModel::TopDomains);
  ASSERT_TRUE(waitUntil([&] { return created("domainTableRow") > 0; }));
  save(QStringLiteral("domains"));

  viewModel->toggleDomain(viewModel->domainRows()->rows().front().domain);
  ASSERT_TRUE(waitUntil(
      [&] { return context->pendingWork() == 0 && viewModel->loadingDomains().empty(); }));
  save(QStringLiteral("domains-expanded"));

  viewModel->selectTab(WebHistoryViewModel::Activity);
  ASSERT_TRUE(waitUntil([&] { return created("domainTableRow", true) == 0; }));
  EXPECT_EQ(created("visitRow", true), 0);
  save(QStringLiteral("activity"));

  EXPECT_TRUE(g_messages.isEmpty()) << g_messages.join(QLatin1Char('\n')).toStdString();
}

// A search typed and sent, and a tab chosen from the keyboard, replace the
// rows under the header: the keyboard stays where the user is.
TEST_F(WebHistoryViewTest, TheHeaderKeepsTheKeyboardWhileTheRowsChange) {
  filters->jumpToCurrentPeriod(QStringLiteral("week"));
  show(std::make_shared<DemoBrowsingHistoryService>(calendar), AppMode::demo);
  QQuickItem* field = itemNamed(view.get(), QStringLiteral("searchField"));
  ASSERT_TRUE(field);
  field->forceActiveFocus();
  const int before = viewModel->visits()->rowCount();
  for (const char letter : std::string("github")) QTest::keyClick(&window, letter);
  QTest::keyClick(&window, Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return context->pendingWork() == 0; }));
  ASSERT_TRUE(waitUntil([&] { return viewModel->visits()->rowCount() != before; }));
  EXPECT_EQ(field->property("text").toString(), QStringLiteral("github"));
  EXPECT_TRUE(field->hasActiveFocus());

  QQuickItem* domains = itemNamed(view.get(), QStringLiteral("tab1"));
  ASSERT_TRUE(domains);
  domains->forceActiveFocus();
  QTest::keyClick(&window, Qt::Key_Space);
  ASSERT_TRUE(waitUntil([&] { return created("domainTableRow") > 0; }));
  EXPECT_TRUE(domains->hasActiveFocus());
  EXPECT_TRUE(g_messages.isEmpty()) << g_messages.join(QLatin1Char('\n')).toStdString();
}

// From the search field the arrows go down into the visits, Return and
// Space open the visit a click opens, and Up, Escape or a letter typed on a
// row go back to the field with all that was typed.
TEST_F(WebHistoryViewTest, TheKeyboardGoesFromTheSearchFieldIntoTheVisitsAndBack) {
  filters->jumpToCurrentPeriod(QStringLiteral("week"));
  show(std::make_shared<DemoBrowsingHistoryService>(calendar), AppMode::demo);
  QQuickItem* field = itemNamed(view.get(), QStringLiteral("searchField"));
  ASSERT_TRUE(field);
  field->forceActiveFocus();
  type("lum");

  QTest::keyClick(&window, Qt::Key_Down);
  EXPECT_EQ(list()->property("currentIndex").toInt(), 0);
  QTest::keyClick(&window, Qt::Key_Down);
  QQuickItem* row = rowWithTheKeyboard();
  ASSERT_TRUE(row);
  EXPECT_EQ(list()->property("currentIndex").toInt(), 1);
  const QUrl url(row->property("url").toString());
  QTest::keyClick(&window, Qt::Key_Return);
  QTest::keyClick(&window, Qt::Key_Space);
  EXPECT_EQ(opener->opened, (std::vector<QUrl>{url, url}));
  EXPECT_TRUE(row->hasActiveFocus()) << "opening leaves the keyboard on the row";

  QTest::keyClick(&window, Qt::Key_Up);
  QTest::keyClick(&window, Qt::Key_Up);
  EXPECT_TRUE(field->hasActiveFocus());
  EXPECT_EQ(field->property("text").toString(), QStringLiteral("lum"));
  QTest::keyClick(&window, Qt::Key_Down);
  type("p");
  EXPECT_TRUE(field->hasActiveFocus());
  QTest::keyClick(&window, Qt::Key_Down);
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_TRUE(field->hasActiveFocus());
  EXPECT_EQ(field->property("text").toString(), QStringLiteral("lump"));
  EXPECT_EQ(viewModel->searchText(), QStringLiteral("lump"));
  EXPECT_EQ(opener->opened.size(), 2u);
  EXPECT_TRUE(g_messages.isEmpty()) << g_messages.join(QLatin1Char('\n')).toStdString();
}

// On the domain table Space opens or closes a domain's pages, as its
// disclosure does, and Return opens the domain or a page, as their links
// do; Up from the first row goes back to the tab the keyboard came from.
TEST_F(WebHistoryViewTest, TheKeyboardOpensADomainsPagesAndItsLinks) {
  filters->jumpToCurrentPeriod(QStringLiteral("week"));
  show(std::make_shared<DemoBrowsingHistoryService>(calendar), AppMode::demo);
  QQuickItem* domainsTab = itemNamed(view.get(), QStringLiteral("tab1"));
  ASSERT_TRUE(domainsTab);
  domainsTab->forceActiveFocus();
  QTest::keyClick(&window, Qt::Key_Space);
  ASSERT_TRUE(waitUntil([&] { return created("domainTableRow") > 0; }));

  QTest::keyClick(&window, Qt::Key_Down);
  QQuickItem* row = rowWithTheKeyboard();
  ASSERT_TRUE(row);
  const QString domain = row->property("domain").toString();
  QTest::keyClick(&window, Qt::Key_Space);
  EXPECT_EQ(viewModel->expandedDomains().count(domain), 1u);
  ASSERT_TRUE(waitUntil(
      [&] { return context->pendingWork() == 0 && viewModel->loadingDomains().empty(); }));
  QTest::keyClick(&window, Qt::Key_Return);
  ASSERT_EQ(opener->opened.size(), 1u);
  EXPECT_EQ(opener->opened.back(), QUrl(QStringLiteral("https://") + domain));

  QTest::keyClick(&window, Qt::Key_Down);  // the pages' column header
  QTest::keyClick(&window, Qt::Key_Down);
  row = rowWithTheKeyboard();
  ASSERT_TRUE(row);
  ASSERT_EQ(row->property("kind").toString(), QStringLiteral("page"));
  QTest::keyClick(&window, Qt::Key_Return);
  ASSERT_EQ(opener->opened.size(), 2u);
  EXPECT_EQ(opener->opened.back(), QUrl(row->property("pageUrl").toString()));

  QTest::keyClick(&window, Qt::Key_Up);
  QTest::keyClick(&window, Qt::Key_Up);
  QTest::keyClick(&window, Qt::Key_Space);
  EXPECT_EQ(viewModel->expandedDomains().count(domain), 0u)
      << "Space on the domain closes it again";
  QTest::keyClick(&window, Qt::Key_Up);
  EXPECT_TRUE(domainsTab->hasActiveFocus());
  EXPECT_TRUE(domainsTab->property("visualFocus").toBool())
      << "the tab shows where the keyboard went";
  EXPECT_EQ(viewModel->tab(), WebHistoryTab::domains);
  EXPECT_TRUE(g_messages.isEmpty()) << g_messages.join(QLatin1Char('\n')).toStdString();
}

// The pointer rests on a domain's disclosure while a click opens the row:
// its tooltip turns with the row, though the pointer never moved.
TEST_F(WebHistoryViewTest, TheDisclosuresTooltipFollowsItsRow) {
  filters->jumpToCurrentPeriod(QStringLiteral("week"));
  show(std::make_shared<DemoBrowsingHistoryService>(calendar), AppMode::demo);
  viewModel->selectTab(WebHistoryViewModel::TopDomains);
  // A domain row in the window, once the list has laid it out below its
  // header (the header grows as its content arrives).
  QQuickItem* disclosure = nullptr;
  QString domain;
  // Every load landed first: a late one grows the header and moves the rows
  // under a pointer that has not moved.
  ASSERT_TRUE(waitUntil([&] {
    if (context->pendingWork() != 0 || viewModel->isLoading()) return false;
    auto* header = list()->property("headerItem").value<QQuickItem*>();
    auto* chart = header ? header->findChild<QQuickItem*>(QStringLiteral("topDomainsChart")) : nullptr;
    if (!chart || !chart->isVisible() || chart->height() <= 0) return false;
    // Laid out: the chart within the header, the list's top at the header's.
    if (chart->mapToItem(header, QPointF(0, chart->height())).y() > header->height() ||
        list()->property("contentY").toDouble() != -header->height())
      return false;
    const double headerBottom = header->mapToScene(QPointF(0, header->height())).y();
    for (QQuickItem* item : list()->property("contentItem").value<QQuickItem*>()->childItems()) {
      if (item->objectName() != QLatin1String("domainTableRow") || !item->isVisible() ||
          item->property("kind").toString() != QLatin1String("domain"))
        continue;
      auto* found = item->findChild<QQuickItem*>(QStringLiteral("disclosure"));
      if (!found) continue;
      const double top = found->mapToScene(QPointF(0, 0)).y();
      if (top >= headerBottom && top + found->height() < window.height()) {
        disclosure = found;
        domain = item->property("domain").toString();
        return true;
      }
    }
    return false;
  }));
  auto* tip = view->findChild<QObject*>(QStringLiteral("linkTip"));
  ASSERT_TRUE(tip);
  // The header may still grow as its last parts lay out, moving the row:
  // the pointer follows it until the row stays where the pointer rests.
  QPoint spot;
  ASSERT_TRUE(waitUntil([&] {
    const QPoint centre =
        disclosure->mapToScene(QPointF(disclosure->width() / 2, disclosure->height() / 2)).toPoint();
    if (centre != spot) {
      spot = centre;
      QTest::mouseMove(&window, spot);
      return false;
    }
    return tip->property("parent").value<QQuickItem*>() == disclosure &&
           tip->property("text").toString() == QLatin1String("Show pages");
  }));

  QTest::mouseClick(&window, Qt::LeftButton, {}, spot);
  ASSERT_TRUE(waitUntil([&] {
    return viewModel->expandedDomains().count(domain) == 1 && context->pendingWork() == 0;
  })) << "opened instead: " << viewModel->expandedDomains().size() << " other row(s)";
  EXPECT_EQ(tip->property("text").toString(), QStringLiteral("Hide pages"));
  EXPECT_TRUE(waitUntil([&] { return tip->property("visible").toBool(); })) << "it shows while the pointer rests";
  EXPECT_TRUE(g_messages.isEmpty()) << g_messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(WebHistoryViewTest, AnUnreadableProfileNamesItsFileAndOpensItsFolder) {
  const std::string places =
      "/home/me/snap/firefox/common/.mozilla/firefox/abcd.default/places.sqlite";
  auto service = std::make_shared<FakeBrowsingHistoryService>();
  service->setHook([&](const FakeBrowsingHistoryService::Call& call) {
    if (call.kind == FakeBrowsingHistoryService::Kind::composite)
      throw BrowsingHistoryError::permissionDenied(places);
  });
  show(service, AppMode::live);
  auto* panel = view->findChild<QQuickItem*>(QStringLiteral("errorPanel"));
  ASSERT_TRUE(panel);
  EXPECT_TRUE(panel->isVisible());
  auto* message = panel->findChild<QQuickItem*>(QStringLiteral("errorMessage"));
  ASSERT_TRUE(message);
  EXPECT_TRUE(message->property("text").toString().contains(QString::fromStdString(places)));
  auto* link = panel->findChild<QQuickItem*>(QStringLiteral("openFolderLink"));
  ASSERT_TRUE(link);
  ASSERT_TRUE(link->isVisible());
  save(QStringLiteral("permission-error"));

  QTest::mouseClick(&window, Qt::LeftButton, {},
                    link->mapToScene(QPointF(link->width() / 2, link->height() / 2)).toPoint());
  ASSERT_EQ(revealer->requests.size(), 1u);
  EXPECT_EQ(revealer->requests.front(), QStringList{QString::fromStdString(places)});
  EXPECT_TRUE(g_messages.isEmpty()) << g_messages.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace kelvra::web_history
