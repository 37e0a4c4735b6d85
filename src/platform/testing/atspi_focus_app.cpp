// A small application with a plain and a password field, for the secure-input
// test: it moves the keyboard focus as told on standard input ("plain",
// "password") so that the toolkit's AT-SPI bridge announces the change.
#include <QApplication>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* plain = new QLineEdit;
  auto* password = new QLineEdit;
  password->setEchoMode(QLineEdit::Password);
  layout->addWidget(plain);
  layout->addWidget(password);
  window.show();
  window.activateWindow();

  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    std::string line;
    if (!std::getline(std::cin, line)) {
      app.quit();
      return;
    }
    if (line == "plain") plain->setFocus();
    if (line == "password") password->setFocus();
    std::printf("focused %s\n", line.c_str());
    std::fflush(stdout);
  });
  std::printf("ready\n");
  std::fflush(stdout);
  return app.exec();
}
