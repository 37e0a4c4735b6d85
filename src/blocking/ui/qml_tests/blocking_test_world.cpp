#include <QtQml/qqml.h>
#include <QtQml/qqmlextensionplugin.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <map>
#include <memory>
#include <stdexcept>

#include "blocking/ui/testing/recording_blocking_rule_store.h"
#include "ui/screen/screen_context.h"
#include "ui/screen/website_favicon_image_provider.h"

// The modules are static: link their plugins the way the application does.
Q_IMPORT_QML_PLUGIN(Kelvra_KitPlugin)
Q_IMPORT_QML_PLUGIN(Kelvra_ScreenPlugin)
Q_IMPORT_QML_PLUGIN(Kelvra_BlockingPlugin)

namespace kelvra {
namespace {

BlockRule rule(BlockTargetType type, const std::string& value, bool enabled,
               std::optional<std::string> name = {}) {
  BlockRule rule;
  rule.id = BlockUuid::random();
  rule.target = BlockTarget{type, value, std::move(name)};
  rule.enabled = enabled;
  rule.enforcementMode = type == BlockTargetType::domain ? BlockEnforcementMode::domainNetwork
                                                         : BlockEnforcementMode::appFocus;
  return rule;
}

}  // namespace

// What a Qt Quick test of the blocking screen runs against: a screen context
// over an in-memory demo store whose writes can be made to fail, and the
// favicon image provider over lookups the test answers by hand.
class BlockingTestWorld : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(kelvra::ScreenContext* context READ context CONSTANT)
  Q_PROPERTY(int faviconRequestCount READ faviconRequestCount NOTIFY faviconRequestsChanged)

 public:
  explicit BlockingTestWorld(QObject* parent = nullptr) : QObject(parent) {
    ScreenContext::Dependencies dependencies;
    dependencies.currentEnvironment = [store = m_store] {
      ScreenEnvironment environment;
      environment.mode = AppMode::demo;
      environment.blockingRuleStore = store;
      environment.blockingHelperStatusProvider =
          std::make_shared<StaticBlockingHelperStatusProvider>(
              DomainBlockHelperStatus::unavailable());
      return environment;
    };
    m_context = std::make_unique<ScreenContext>(std::move(dependencies));
  }

  ScreenContext* context() const { return m_context.get(); }
  int faviconRequestCount() const { return m_faviconRequests; }

  void classBegin() override {}
  void componentComplete() override {
    if (auto* engine = qmlEngine(this)) {
      QPointer<BlockingTestWorld> self(this);
      engine->addImageProvider(
          QString::fromLatin1(WebsiteFaviconImageProvider::kName),
          new WebsiteFaviconImageProvider(
              [self](const QString& host, std::function<void(QByteArray)> done) {
                if (!self) return;
                self->m_lookups[host] = std::move(done);
                ++self->m_faviconRequests;
                Q_EMIT self->faviconRequestsChanged();
              },
              m_context.get()));
    }
  }

  Q_INVOKABLE void seed(const QString& scenario) {
    m_store->beforeCall = nullptr;
    if (scenario == QLatin1String("groups")) {
      m_store->seed({rule(BlockTargetType::domain, "example.com", true),
                     rule(BlockTargetType::domain, "example.com/a", true),
                     rule(BlockTargetType::domain, "news.example.com", false)},
                    {});
    } else {
      m_store->seed({rule(BlockTargetType::app, "chat", true, "Chat")}, {});
    }
  }
  Q_INVOKABLE void failWrites() {
    m_store->beforeCall = [](const std::string& call) {
      if (call.rfind("upsertRule", 0) == 0) throw std::runtime_error("database is locked");
    };
  }
  // "png": a 16 px red square; anything else: bytes that are no image.
  Q_INVOKABLE void answerFavicon(const QString& host, const QString& kind) {
    const auto found = m_lookups.find(host);
    if (found == m_lookups.end()) return;
    auto done = std::move(found->second);
    m_lookups.erase(found);
    QByteArray bytes("not an image");
    if (kind == QLatin1String("png")) {
      QImage image(16, 16, QImage::Format_ARGB32);
      image.fill(Qt::red);
      bytes.clear();
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      image.save(&buffer, "PNG");
    }
    done(bytes);
  }

 Q_SIGNALS:
  void faviconRequestsChanged();

 private:
  std::shared_ptr<testing::RecordingBlockingRuleStore> m_store =
      std::make_shared<testing::RecordingBlockingRuleStore>();
  std::unique_ptr<ScreenContext> m_context;
  std::map<QString, std::function<void(QByteArray)>> m_lookups;
  int m_faviconRequests = 0;
};

void registerBlockingTestTypes() {
  qmlRegisterType<BlockingTestWorld>("Kelvra.BlockingTest", 1, 0, "BlockingTestWorld");
}
Q_COREAPP_STARTUP_FUNCTION(registerBlockingTestTypes)

}  // namespace kelvra

#include "blocking_test_world.moc"
