// A small login form with a text editor below it, for the secure-input
// tests. It does what it is told on standard input, one command a line, so
// that the toolkit's AT-SPI bridge announces it as it would a user's doing:
//   plain | password | editor   move the keyboard focus there
//   type TEXT                   TEXT goes into the focused field
//   slow-focus-out MS           from now on, the plain field's focus-out
//                               handler keeps the application busy MS ms (a
//                               form that checks the name as it is left)
// and answers each with a line ("ready" once it shows).
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSocketNotifier>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

class SlowFocusOut final : public QObject {
 public:
  int delayMs = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusOut && delayMs > 0) QThread::msleep(static_cast<unsigned long>(delayMs));
    return QObject::eventFilter(watched, event);
  }
};

void answer(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Login"));
  auto* layout = new QVBoxLayout(&window);
  auto* plain = new QLineEdit;
  auto* password = new QLineEdit;
  password->setEchoMode(QLineEdit::Password);
  auto* editor = new QPlainTextEdit;
  layout->addWidget(plain);
  layout->addWidget(password);
  layout->addWidget(editor);
  SlowFocusOut slowFocusOut;
  plain->installEventFilter(&slowFocusOut);
  window.show();
  window.activateWindow();

  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    std::string line;
    if (!std::getline(std::cin, line)) {
      app.quit();
      return;
    }
    if (line == "plain" || line == "password" || line == "editor") {
      QWidget* field = line == "plain" ? static_cast<QWidget*>(plain)
                       : line == "password" ? static_cast<QWidget*>(password)
                                            : static_cast<QWidget*>(editor);
      field->setFocus();
      answer("focused " + line);
    } else if (line.rfind("type ", 0) == 0) {
      const QString text = QString::fromStdString(line.substr(5));
      if (editor->hasFocus()) {
        editor->insertPlainText(text);
      } else if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
        edit->insert(text);
      }
      answer("typed");
    } else if (line.rfind("slow-focus-out ", 0) == 0) {
      slowFocusOut.delayMs = std::stoi(line.substr(15));
      answer("slow");
    }
  });
  answer("ready");
  return app.exec();
}
