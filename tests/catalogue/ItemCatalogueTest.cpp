#include "session/ItemCatalogue.h"

#include <gtest/gtest.h>

namespace sf {
namespace {
TEST(Tmp, Builds) { EXPECT_TRUE(ItemCatalogue().IsEmpty()); }
}  // namespace
}  // namespace sf
