#include "export/ui/exports_view_model.h"

#include <gtest/gtest.h>

namespace kelvra {
namespace {

TEST(ExportsViewModel, Placeholder) { EXPECT_EQ(ExportsViewModel::kCopiedFeedbackMs, 1400); }

}  // namespace
}  // namespace kelvra
