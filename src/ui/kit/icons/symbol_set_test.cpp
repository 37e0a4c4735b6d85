// The kit's symbol set against every name the code uses: literal names in the
// QML under src/ (found by the convention in src/ui/kit/README.md) and the
// names the core tables hand to views. A name missing from the set fails here
// instead of drawing an empty tile.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <memory>

#include "demo/demo_screen_time_data_service.h"
#include "export/settings/export_sections.h"
#include "store/sqlite_screen_time_data_service.h"
#include "ui/kit/icons/symbol_icon.h"

namespace kelvra::kit {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// ---- The QML scan ------------------------------------------------------------------

struct Token {
  enum Kind { identifier, string, punctuation, newline } kind;
  QString text;
  int line = 0;
};

// Identifiers, string literals, punctuation and line breaks; comments dropped.
// Enough of QML and JavaScript for finding bindings, not a parser.
QList<Token> tokenize(const QString& source) {
  QList<Token> tokens;
  int line = 1;
  const auto at = [&](qsizetype i) { return i < source.size() ? source.at(i) : QChar(); };
  for (qsizetype i = 0; i < source.size();) {
    const QChar c = source.at(i);
    if (c == QLatin1Char('\n')) {
      tokens.append({Token::newline, {}, line++});
      ++i;
    } else if (c.isSpace()) {
      ++i;
    } else if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('/')) {
      while (i < source.size() && source.at(i) != QLatin1Char('\n')) ++i;
    } else if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
      i += 2;
      while (i < source.size() &&
             !(source.at(i) == QLatin1Char('*') && at(i + 1) == QLatin1Char('/'))) {
        if (source.at(i) == QLatin1Char('\n')) tokens.append({Token::newline, {}, line++});
        ++i;
      }
      i += 2;
    } else if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('`')) {
      const int startLine = line;
      QString text;
      for (++i; i < source.size() && source.at(i) != c; ++i) {
        if (source.at(i) == QLatin1Char('\\')) ++i;
        if (i < source.size()) {
          if (source.at(i) == QLatin1Char('\n')) ++line;
          text.append(source.at(i));
        }
      }
      ++i;
      // Template literals are built at run time; their text is no name.
      tokens.append({c == QLatin1Char('`') ? Token::punctuation : Token::string, text, startLine});
    } else if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')) {
      const qsizetype start = i;
      while (i < source.size() &&
             (source.at(i).isLetterOrNumber() || source.at(i) == QLatin1Char('_') ||
              source.at(i) == QLatin1Char('$')))
        ++i;
      tokens.append({Token::identifier, source.mid(start, i - start), line});
    } else {
      // Comparison operators are one token, so a literal beside one is seen
      // as an operand.
      qsizetype length = 1;
      for (const char* op : {"===", "!==", "==", "!=", "&&", "||"}) {
        if (source.mid(i, qsizetype(qstrlen(op))) == QLatin1String(op)) {
          length = qsizetype(qstrlen(op));
          break;
        }
      }
      tokens.append({Token::punctuation, source.mid(i, length), line});
      i += length;
    }
  }
  return tokens;
}

bool isSymbolProperty(const QString& key) {
  static const QRegularExpression pattern(
      QStringLiteral("^(symbol|icon|symbolName|[a-z][A-Za-z0-9]*Symbol(Name)?)$"));
  return pattern.match(key).hasMatch();
}

bool isPunctuation(const Token& token, const char* text) {
  return token.kind == Token::punctuation && token.text == QLatin1String(text);
}

bool isComparison(const Token& token) {
  return token.kind == Token::punctuation &&
         (token.text == QLatin1String("===") || token.text == QLatin1String("!==") ||
          token.text == QLatin1String("==") || token.text == QLatin1String("!="));
}

// A line break ends a value unless the expression plainly goes on.
bool continuesAcrossLine(const Token& before, const Token& after) {
  static const QStringList joiners = {
      QStringLiteral("?"), QStringLiteral(":"), QStringLiteral("&&"), QStringLiteral("||"),
      QStringLiteral("+"), QStringLiteral("."), QStringLiteral("("),  QStringLiteral("["),
      QStringLiteral("{"), QStringLiteral(","), QStringLiteral("=="), QStringLiteral("===")};
  return (before.kind == Token::punctuation && joiners.contains(before.text)) ||
         (after.kind == Token::punctuation && joiners.contains(after.text));
}

struct SymbolUse {
  int line = 0;
  QString name;
};

// The literal symbol names of one QML file: every string literal in the value
// of a symbol property (see isSymbolProperty), or of `name` directly inside a
// `SymbolIcon { }`, except operands of a comparison.
QList<SymbolUse> symbolNamesInQml(const QString& source) {
  const QList<Token> tokens = tokenize(source);
  QList<SymbolUse> uses;
  QStringList blocks;  // the type of each open brace, "" for other braces
  for (qsizetype i = 0; i < tokens.size(); ++i) {
    const Token& token = tokens[i];
    if (isPunctuation(token, "{")) {
      const bool typed =
          i > 0 && tokens[i - 1].kind == Token::identifier && tokens[i - 1].text.at(0).isUpper();
      blocks.append(typed ? tokens[i - 1].text : QString());
      continue;
    }
    if (isPunctuation(token, "}")) {
      if (!blocks.isEmpty()) blocks.removeLast();
      continue;
    }
    if (token.kind != Token::identifier || i + 1 >= tokens.size() ||
        !isPunctuation(tokens[i + 1], ":"))
      continue;
    // A key starts an entry: never `a.icon:` (a grouped or member name) or
    // `x ? icon : y` (a ternary).
    if (i > 0) {
      const Token& before = tokens[i - 1];
      if (before.kind == Token::punctuation && !isPunctuation(before, "{") &&
          !isPunctuation(before, ";") && !isPunctuation(before, ","))
        continue;
      if (before.kind == Token::string) continue;
    }
    const bool symbolIconName = token.text == QLatin1String("name") && !blocks.isEmpty() &&
                                blocks.last() == QLatin1String("SymbolIcon");
    if (!symbolIconName && !isSymbolProperty(token.text)) continue;

    int depth = 0;
    for (qsizetype j = i + 2; j < tokens.size(); ++j) {
      const Token& value = tokens[j];
      if (value.kind == Token::punctuation) {
        if (value.text == QLatin1String("(") || value.text == QLatin1String("[") ||
            value.text == QLatin1String("{")) {
          ++depth;
        } else if (value.text == QLatin1String(")") || value.text == QLatin1String("]") ||
                   value.text == QLatin1String("}")) {
          if (--depth < 0) break;
        } else if (depth == 0 &&
                   (value.text == QLatin1String(";") || value.text == QLatin1String(","))) {
          break;
        }
      } else if (value.kind == Token::newline && depth == 0) {
        qsizetype next = j + 1;
        while (next < tokens.size() && tokens[next].kind == Token::newline) ++next;
        if (next >= tokens.size() || !continuesAcrossLine(tokens[j - 1], tokens[next])) break;
      } else if (value.kind == Token::string && !value.text.isEmpty()) {
        const bool compared =
            isComparison(tokens[j - 1]) || (j + 1 < tokens.size() && isComparison(tokens[j + 1]));
        if (!compared) uses.append({value.line, value.text});
      }
    }
  }
  return uses;
}

std::vector<std::string> toStd(const QStringList& list) {
  std::vector<std::string> out;
  for (const auto& text : list) out.push_back(text.toStdString());
  return out;
}

std::vector<std::string> names(const QList<SymbolUse>& uses) {
  std::vector<std::string> list;
  for (const auto& use : uses) list.push_back(use.name.toStdString());
  return list;
}

TEST(SymbolScanTest, FindsTheLiteralNamesOfTheConventionAndNothingElse) {
  struct Case {
    const char* qml;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {R"(SymbolIcon { width: 16; name: "clock.fill"; color: "red" })", {"clock.fill"}},
      {"Kit.SymbolIcon {\n  id: icon\n  name: on ? \"eye.slash.fill\" : \"eye.fill\"\n}",
       {"eye.slash.fill", "eye.fill"}},
      {"SymbolIcon {\n  name: root.on\n    ? \"lock.fill\"\n    : \"lock.open\"\n  color: "
       "\"white\"\n}",
       {"lock.fill", "lock.open"}},
      {R"(Text { name: "not.a.symbol" })", {}},
      {"SymbolIcon {\n  Item { name: \"inner\" }\n}", {}},
      {R"(PopupAction { symbol: "power"; text: "Quit" })", {"power"}},
      {"Row {\n  property string leadingSymbol: \"plus\"\n  property string statusSymbolName: "
       "\"timer\"\n}",
       {"plus", "timer"}},
      {R"(Tile { icon: kind === "domain" ? "globe" : "shield.fill" })", {"globe", "shield.fill"}},
      {R"(Repeater { model: [{ icon: "link", title: "a: b" }, { text: "x", symbol: "globe" }] })",
       {"link", "globe"}},
      {"Button {\n  icon.name: \"document-open\"\n  text: ok ? icon : \"fallback\"\n}", {}},
      {"SymbolIcon { name: page ? page.icon : \"\" }", {}},
      {"// symbol: \"commented\"\n/* SymbolIcon { name: \"hidden\" } */\nItem { iconName: "
       "\"firefox\" }",
       {}},
      {"SymbolIcon { name: { if (on) return \"bolt.fill\"; return `x.${y}` } }", {"bolt.fill"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(names(symbolNamesInQml(QString::fromUtf8(c.qml))), c.expected) << c.qml;
  }
  const auto uses = symbolNamesInQml(
      QStringLiteral("Item {\n  // note\n  PopupAction {\n    symbol: \"power\"\n  }\n}"));
  ASSERT_EQ(uses.size(), 1);
  EXPECT_EQ(uses[0].line, 4);
}

TEST(SymbolSetTest, EveryLiteralNameInTheQmlIsInTheSet) {
  const QString sourceDir = QStringLiteral(KELVRA_SOURCE_DIR);
  QStringList missing;
  int files = 0;
  int uses = 0;
  QDirIterator it(sourceDir, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    // Component tests name missing symbols on purpose.
    if (path.contains(QStringLiteral("/qml_tests/")) ||
        it.fileName().startsWith(QStringLiteral("tst_")))
      continue;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    ++files;
    for (const auto& use : symbolNamesInQml(QString::fromUtf8(file.readAll()))) {
      ++uses;
      if (!SymbolIcon::hasSymbol(use.name)) {
        missing.append(QDir(sourceDir).relativeFilePath(path) + QLatin1Char(':') +
                       QString::number(use.line) + QStringLiteral(": ") + use.name);
      }
    }
  }
  EXPECT_GT(files, 10);
  EXPECT_GT(uses, 10);  // the scan still finds the names the shell uses
  EXPECT_THAT(toStd(missing), IsEmpty()) << "add these symbols to src/ui/kit/symbols/";
}

QStringList toQStringList(const std::vector<std::string>& names) {
  QStringList list;
  for (const auto& name : names) list.append(QString::fromStdString(name));
  return list;
}

TEST(SymbolSetTest, EveryNameTheCoreTablesHandToViewsIsInTheSet) {
  const auto missing = [](const std::vector<std::string>& names) {
    return toStd(SymbolIcon::missingSymbols(toQStringList(names)));
  };
  EXPECT_THAT(missing(SQLiteScreenTimeDataService::insightSymbolNames()), IsEmpty());
  EXPECT_THAT(missing(DemoScreenTimeDataService::insightSymbolNames()), IsEmpty());
  std::vector<std::string> sections;
  for (const auto section : allExportSections()) sections.push_back(symbolName(section));
  EXPECT_THAT(missing(sections), IsEmpty());
}

// ---- The set itself -----------------------------------------------------------------

TEST(SymbolSetTest, EverySymbolIsASmallThemableSvgOnTheTwentyFourGrid) {
  static const QRegularExpression namePattern(QStringLiteral("^[a-z0-9]+(\\.[a-z0-9]+)*$"));
  static const QRegularExpression paint(QStringLiteral("(fill|stroke)=\"([^\"]*)\""));
  const QStringList all = SymbolIcon::availableSymbols();
  ASSERT_GT(all.size(), 100);
  for (const QString& name : all) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_TRUE(namePattern.match(name).hasMatch());
    const QByteArray svg = SymbolIcon::symbolSvg(name);
    EXPECT_LT(svg.size(), 1500);
    QSvgRenderer renderer(svg);
    ASSERT_TRUE(renderer.isValid());
    EXPECT_EQ(renderer.viewBoxF(), QRectF(0, 0, 24, 24));
    // Colours come from the view: a literal one would ignore the theme.
    for (const auto& match : paint.globalMatch(QString::fromUtf8(svg))) {
      const QString value = match.captured(2);
      EXPECT_TRUE(value == QLatin1String("currentColor") ||
                  value == QLatin1String("knockoutColor") || value == QLatin1String("none"))
          << value.toStdString();
    }
  }
}

TEST(SymbolSetTest, MissingSymbolsNamesEachAbsentNameOnce) {
  EXPECT_THAT(toStd(SymbolIcon::missingSymbols({QStringLiteral("clock"), QStringLiteral("no.such"),
                                                QStringLiteral("clock"), QStringLiteral("no.such"),
                                                QString()})),
              ElementsAre("no.such", ""));
  EXPECT_FALSE(SymbolIcon::hasSymbol(QStringLiteral("../symbols/clock")));
  EXPECT_TRUE(SymbolIcon::symbolSvg(QStringLiteral("../symbols/clock")).isEmpty());
}

// ---- The view -------------------------------------------------------------------------

QStringList g_messages;

void collectMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtDebugMsg && type != QtInfoMsg) g_messages.append(message);
}

// The kit plugin is imported once for this executable (gallery_render_test.cpp).
TEST(SymbolIconTest, AnUnknownNameIsAQmlWarningAndDrawsNothing) {
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  QQmlComponent component(&engine);
  component.setData(
      "import QtQuick\nimport Kelvra.Kit\nItem {\n"
      "  property alias known: known\n  property alias unknown: unknown\n"
      "  SymbolIcon { id: known; name: \"clock.fill\" }\n"
      "  SymbolIcon { id: empty; name: \"\" }\n"
      "  SymbolIcon { id: unknown; name: \"no.such.symbol\" }\n}\n",
      QUrl(QStringLiteral("symbols.qml")));
  g_messages.clear();
  const QtMessageHandler previous = qInstallMessageHandler(collectMessages);
  std::unique_ptr<QObject> root(component.create());
  qInstallMessageHandler(previous);
  ASSERT_TRUE(root) << component.errorString().toStdString();

  ASSERT_EQ(g_messages.size(), 1) << g_messages.join(QLatin1Char('\n')).toStdString();
  EXPECT_THAT(g_messages[0].toStdString(), ::testing::HasSubstr("symbols.qml:8"));
  EXPECT_THAT(g_messages[0].toStdString(),
              ::testing::HasSubstr("unknown symbol name \"no.such.symbol\""));
  EXPECT_TRUE(root->property("known").value<SymbolIcon*>()->valid());
  EXPECT_FALSE(root->property("unknown").value<SymbolIcon*>()->valid());
}

}  // namespace
}  // namespace kelvra::kit
