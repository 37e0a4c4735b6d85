#include <clocale>
#include <ctime>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  // run_test.sh pins TZ and the locale; apply them to the C library too.
  std::setlocale(LC_ALL, "");
  tzset();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
