#include "export/ui/export_form.h"

#include <gtest/gtest.h>

namespace kelvra {
namespace {

TEST(ExportForm, Placeholder) { EXPECT_EQ(modeForSections(generalSections()), ExportMode::general); }

}  // namespace
}  // namespace kelvra
