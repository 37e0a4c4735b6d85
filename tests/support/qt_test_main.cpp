#include <clocale>
#include <ctime>

#include <QApplication>
#include <gtest/gtest.h>

// Qt tests get a QApplication (QML charts need widgets) and run on the thread
// that owns it, so queued calls to the main thread can be pumped from a test.
int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  tzset();
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
